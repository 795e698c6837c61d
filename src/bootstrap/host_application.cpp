/*
 * Registers the running executable as a host application in the registry, choosing the key by the
 * real Windows version. Call ReadWindowsVersion first and pass its result to
 * MarkAsHostApplication. Keys come from CreateKey and are closed by OwnedKey when they leave
 * scope, so no path leaves a handle open.
 */
#include "bootstrap/host_application.h"

#include <windows.h>

#include <memory>
#include <type_traits>

#include "media/entry_list.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using OwnedKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

OwnedKey CreateKey(HKEY root, const Text& path) {
  HKEY key = nullptr;
  // Only write access is asked for; on any failure an empty OwnedKey is returned, and the caller's
  // if then skips the value write.
  if (RegCreateKeyExW(root, Wide(path), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return OwnedKey();
  }
  return OwnedKey(key);
}

constexpr TextView kCompatibilityAssistantKey =
    u"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";

}  // namespace

WindowsVersion ReadWindowsVersion() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // RtlGetVersion is looked up at run time and reports the real version, not the one compatibility
  // shims hand to GetVersion.
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
    const auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (rtlGetVersion && rtlGetVersion(&info) == 0) return WindowsVersion{info.dwMajorVersion, info.dwMinorVersion};
  }
  // Fallback when ntdll or its entry is missing: the low byte of the low word is the major version
  // and the high byte the minor, e.g. a low word of 0x0106 gives 6.1.
  const DWORD version = GetVersion();
  return WindowsVersion{LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version))};
}

void MarkAsHostApplication(const WindowsVersion& version, TextView executablePath) {
  // E.g. 6.1 and 10.0 take this branch, 6.0 takes the Vista branch, and 5.1 matches neither.
  const bool windows7OrLater = version.major > 6 || (version.major == 6 && version.minor >= 1);
  if (windows7OrLater) {
    if (OwnedKey key = CreateKey(HKEY_CLASSES_ROOT, u"Applications\\" + NameOfPath(executablePath))) {
      // The byte count sizeof(wchar_t) covers just the terminating null of the empty string.
      RegSetValueExW(key.get(), L"IsHostApp", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    }
  } else if (version.major == 6 && version.minor == 0) {
    if (OwnedKey key = CreateKey(HKEY_CURRENT_USER, Text(kCompatibilityAssistantKey))) {
      const DWORD data = 32;
      // The value name is the full executable path, not just its file name as in the branch above.
      const Text name(executablePath);
      RegSetValueExW(key.get(), Wide(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    }
  }
}

}  // namespace quorvex
