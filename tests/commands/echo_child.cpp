// A tiny program the program commands start in tests. It writes what it was
// given to the file named by QUORVEX_ECHO_FILE (UTF-8, one item per line:
// its whole command line, the show mode it was asked for or -1, its current
// folder), then, with an argument hold=NAME, waits up to a minute for the
// event NAME, and ends with the code of an argument exit=N (0 without one).
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// Written under a temporary name and renamed, so a reader never sees half.
void WriteReport(const std::wstring& path, const std::string& report) {
  const std::wstring temporary = path + L".part";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
  CloseHandle(file);
  MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int wmain() {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::string report = Utf8(GetCommandLineW()) + "\n";
  report += std::to_string((startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : -1) + "\n";
  report += Utf8(folder) + "\n";

  int exitCode = 0;
  std::wstring hold;
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; arguments != nullptr && i < count; ++i) {
    const std::wstring argument = arguments[i];
    if (argument.rfind(L"exit=", 0) == 0) exitCode = _wtoi(argument.c_str() + 5);
    if (argument.rfind(L"hold=", 0) == 0) hold = argument.substr(5);
  }
  LocalFree(arguments);

  wchar_t reportPath[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"QUORVEX_ECHO_FILE", reportPath, MAX_PATH) > 0) WriteReport(reportPath, report);
  if (!hold.empty()) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, hold.c_str());
    if (event != nullptr) {
      WaitForSingleObject(event, 60000);
      CloseHandle(event);
    }
  }
  return exitCode;
}
