/*
 * Reads machine facts for the predefined variables through the Windows API: registry text values
 * for the registered user, process token membership and elevation for administrator rights, and
 * desktop window manager or theme queries for glass. Private helpers wrap the registry read and
 * the two token checks, and each public function works them out afresh on every call without
 * keeping state.
 */
#include "engine/windows/system_values_windows.h"

#include <windows.h>

#include <string>

#include "platform/module_handle.h"
#include "platform/registry_key.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr wchar_t kWindowsVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// A REG_SZ or REG_EXPAND_SZ value as stored (not expanded), without the
// terminating zeros; "" for anything else.
Text ReadTextValue(HKEY key, const wchar_t* name) {
  // Starts at 128 wide characters; up to four queries leave room for a value that grows between
  // the size report and the re-read.
  std::wstring buffer(128, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    if (status == ERROR_MORE_DATA) {
      // bytes now holds the size needed; one extra character keeps an odd byte count in bounds,
      // e.g. 301 bytes gives 150 + 1 = 151 characters.
      buffer.assign(bytes / sizeof(wchar_t) + 1, L'\0');
      continue;
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return Text();
    // Text may be stored with zero, one or several terminating zeros; all of them are trimmed.
    size_t length = bytes / sizeof(wchar_t);
    while (length > 0 && buffer[length - 1] == L'\0') --length;
    return FromWide(buffer.data(), length);
  }
  // Reached only when the value still did not fit after all four attempts.
  return Text();
}

bool TokenIsElevated() {
  HANDLE token = nullptr;
  // A token that cannot be opened does not veto: the answer then rests on group membership alone.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool known = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
  CloseHandle(token);
  // Windows before Vista has no elevation: membership decides alone.
  return !known || elevation.TokenIsElevated != 0;
}

bool InAdministratorsGroup() {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &administrators)) {
    return false;
  }
  BOOL member = FALSE;
  // A failed check counts as not a member.
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

}  // namespace

RegisteredUser ReadRegisteredUser() {
  // KEY_WOW64_64KEY is ignored by 32-bit Windows, which has one view.
  const RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, kWindowsVersionKey, KEY_QUERY_VALUE | KEY_WOW64_64KEY);
  if (!key.IsOpen()) return RegisteredUser{};
  return RegisteredUser{ReadTextValue(key.Get(), L"RegisteredOwner"),
                        ReadTextValue(key.Get(), L"RegisteredOrganization")};
}

// Group membership and elevation must both hold; either one failing gives false.
bool RunsAsAdministrator() { return InAdministratorsGroup() && TokenIsElevated(); }

bool DesktopGlassEnabled() {
  using CompositionQuery = HRESULT(WINAPI*)(BOOL*);
  using ThemeQuery = BOOL(WINAPI*)();
  // dwmapi.dll exists from Windows Vista on; its absence means an older system.
  const ModuleHandle dwm(L"dwmapi.dll");
  // A missing dwmapi.dll or entry leaves no composition query, so glass is off.
  const auto isCompositionEnabled = dwm.Entry<CompositionQuery>("DwmIsCompositionEnabled");
  if (isCompositionEnabled == nullptr) return false;
  BOOL composition = FALSE;
  // Composition alone is enough; when it is off or the query fails, active visual styles for both
  // the system and this application still count as glass.
  if (SUCCEEDED(isCompositionEnabled(&composition)) && composition) return true;

  const ModuleHandle uxtheme(L"uxtheme.dll");
  const auto isThemeActive = uxtheme.Entry<ThemeQuery>("IsThemeActive");
  const auto isAppThemed = uxtheme.Entry<ThemeQuery>("IsAppThemed");
  return isThemeActive != nullptr && isAppThemed != nullptr && isThemeActive() && isAppThemed();
}

}  // namespace quorvex
