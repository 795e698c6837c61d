#include "engine_windows_test_support.h"
#include "platform/wide_text.h"

#include <chrono>
#include <filesystem>

namespace quorvex::testing {
namespace {

std::vector<BYTE> TextBytes(const std::wstring& text) {
  const auto* begin = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(begin, begin + (text.size() + 1) * sizeof(wchar_t));
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK CollectMessageBox(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM message) {
  const std::wstring text = WindowText(child);
  if (ClassOf(child) == L"Static" && !text.empty()) *reinterpret_cast<std::wstring*>(message) += text;
  return TRUE;
}

}  // namespace

RegistryValueOverride::RegistryValueOverride(HKEY root, std::wstring path, REGSAM view, std::wstring name,
                                             DWORD type, std::vector<BYTE> data)
    : root_(root), path_(std::move(path)), view_(view), name_(std::move(name)) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root_, path_.c_str(), 0, KEY_QUERY_VALUE | view_, &key) == ERROR_SUCCESS) {
    DWORD size = 0;
    if (RegQueryValueExW(key, name_.c_str(), nullptr, &oldType_, nullptr, &size) == ERROR_SUCCESS) {
      oldData_.resize(size);
      hadValue_ = RegQueryValueExW(key, name_.c_str(), nullptr, &oldType_, oldData_.data(), &size) == ERROR_SUCCESS;
      oldData_.resize(size);
    }
    RegCloseKey(key);
  }
  Put(type, type == REG_NONE ? nullptr : &data);
}

RegistryValueOverride::RegistryValueOverride(HKEY root, std::wstring path, REGSAM view, std::wstring name,
                                             std::optional<std::wstring> text)
    : RegistryValueOverride(root, std::move(path), view, std::move(name), text ? REG_SZ : REG_NONE,
                            text ? TextBytes(*text) : std::vector<BYTE>{}) {}

RegistryValueOverride::~RegistryValueOverride() { Put(oldType_, hadValue_ ? &oldData_ : nullptr); }

// Writes the value, or deletes it for no data.
void RegistryValueOverride::Put(DWORD type, const std::vector<BYTE>* data) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view_, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  if (data == nullptr) {
    RegDeleteValueW(key, name_.c_str());
  } else {
    RegSetValueExW(key, name_.c_str(), 0, type, data->data(), static_cast<DWORD>(data->size()));
  }
  RegCloseKey(key);
}

bool RegistryValueExists(HKEY root, const std::wstring& path, REGSAM view, const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return false;
  const bool exists = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return exists;
}

ScratchFolder::ScratchFolder(const std::wstring& name) {
  wchar_t temporary[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temporary);
  path_ = std::wstring(temporary) + L"qvx-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Text ScratchFolder::PathText() const { return Text(reinterpret_cast<const char16_t*>(path_.c_str()), path_.size()); }

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring BesideTests(const std::wstring& fileName) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  return std::filesystem::path(module).parent_path().wstring() + L"\\" + fileName;
}

SystemValues StartupIn(const ScratchFolder& folder) {
  std::filesystem::create_directories(folder.Path() + L"temp\\qvx1");
  SystemValues startup;
  startup.executableFolder = folder.PathText();
  startup.executableFile = folder.PathText() + u"setup.exe";
  startup.temporaryFolder = folder.PathText() + u"temp\\";
  startup.supportFolder = folder.PathText() + u"temp\\qvx1\\";
  startup.commandLineTail = u"/s";
  return startup;
}

MessageBoxWatcher::MessageBoxWatcher() : threadId_(GetCurrentThreadId()), watcher_([this] { Watch(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
  stop_.store(true);
  watcher_.join();
}

void MessageBoxWatcher::Watch() {
  while (!stop_.load()) {
    std::vector<HWND> boxes;
    EnumThreadWindows(threadId_, CollectMessageBox, reinterpret_cast<LPARAM>(&boxes));
    for (HWND box : boxes) {
      if (!seen_.load()) {
        caption_ = WindowText(box);
        EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&message_));
        seen_.store(true);
      }
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace quorvex::testing
