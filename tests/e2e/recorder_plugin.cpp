// Test plug-in through which an end-to-end script shows what it sees: each
// call appends one line per blank-separated token of its parameter text to
// "recorded.txt" beside the library (the setup's data folder), UTF-8:
//   NAME           "NAME=<value>", or "NAME undefined" when there is no such
//                  variable; CR and LF in values are written as <CR> and <LF>
//   @marker        "@marker" itself, to show that a line ran
//   @refuse-restart  also from now on the engine's requests to restart
//                  Windows are refused (access denied): under Wine a real
//                  request ends the session of the whole test prefix
// It answers nothing, so the variables stay as they are.
#include <windows.h>

#include <string>
#include <vector>

#include "quorvex_plugin.h"
#include "quorvex_plugin_comma_text.hpp"

namespace {

std::wstring RecordingPath() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&RecordingPath), &self);
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"recorded.txt";
}

std::wstring Upper(std::wstring text) {
  CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The value of name (case-insensitive), or false when it is not a variable.
bool FindValue(const std::vector<std::wstring>& pairs, const std::wstring& name, std::wstring& value) {
  const std::wstring wanted = Upper(name);
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (Upper(pairs[i]) == wanted) {
      value = pairs[i + 1];
      return true;
    }
  }
  return false;
}

std::wstring Escaped(const std::wstring& value) {
  std::wstring escaped;
  for (wchar_t unit : value) {
    if (unit == L'\r') {
      escaped += L"<CR>";
    } else if (unit == L'\n') {
      escaped += L"<LF>";
    } else {
      escaped.push_back(unit);
    }
  }
  return escaped;
}

std::wstring RecordLines(const wchar_t* variables, const wchar_t* parameter) {
  const std::vector<std::wstring> pairs = quorvex_plugin::DecodeCommaText(std::wstring_view(variables));
  std::wstring lines;
  const std::wstring text = parameter;
  size_t position = 0;
  while (position < text.size()) {
    const size_t start = text.find_first_not_of(L' ', position);
    if (start == std::wstring::npos) break;
    size_t end = text.find(L' ', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring token = text.substr(start, end - start);
    position = end;
    std::wstring value;
    if (token[0] == L'@') {
      lines += token;
    } else if (FindValue(pairs, token, value)) {
      lines += token + L"=" + Escaped(value);
    } else {
      lines += token + L" undefined";
    }
    lines += L"\n";
  }
  return lines;
}

bool AppendUtf8(const std::wstring& path, const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return wrote && written == bytes.size();
}

BOOL WINAPI RefusedExitWindowsEx(UINT, DWORD) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Points the engine's import of ExitWindowsEx at RefusedExitWindowsEx; this
// library stays loaded for the rest of the process.
void RefuseRestarts() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&RefusedExitWindowsEx), &self);
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name != 0;
       ++module) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + module->Name), "user32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (module->OriginalFirstThunk != 0 ? module->OriginalFirstThunk
                                                                                               : module->FirstThunk));
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), "ExitWindowsEx") != 0) continue;
      DWORD old = 0;
      VirtualProtect(&addresses->u1.Function, sizeof(addresses->u1.Function), PAGE_READWRITE, &old);
      addresses->u1.Function = reinterpret_cast<ULONG_PTR>(&RefusedExitWindowsEx);
      VirtualProtect(&addresses->u1.Function, sizeof(addresses->u1.Function), old, &old);
    }
  }
}

}  // namespace

extern "C" __declspec(dllexport) int QVX_PLUGIN_API RunTimeExecuteW(HWND, const wchar_t* variables,
                                                                    const wchar_t* parameter,
                                                                    QvxProgressCallbackW, void*, wchar_t* result,
                                                                    int) {
  if (result != nullptr) return 0;  // nothing was announced
  if (parameter != nullptr && std::wstring(parameter).find(L"@refuse-restart") != std::wstring::npos) RefuseRestarts();
  return AppendUtf8(RecordingPath(), RecordLines(variables, parameter)) ? 0 : QVX_PLUGIN_FAILED;
}
