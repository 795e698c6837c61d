// The shell and compatibility marks written at the very start, read back
// from the registry.
#include "bootstrap/host_application.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/wide_text.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"

namespace quorvex {
namespace {

constexpr wchar_t kExecutable[] = L"C:\\Setups\\qvx_host_application_test.exe";
constexpr wchar_t kApplicationKey[] = L"Applications\\qvx_host_application_test.exe";
constexpr wchar_t kPersistedKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";

// The mark of the shell: an empty text value.
bool HostAppValueExists() {
  const auto value = test_support::ReadRegistryValue(HKEY_CLASSES_ROOT, kApplicationKey, L"IsHostApp");
  return value && value->type == REG_SZ && value->data.size() <= sizeof(wchar_t);
}

TEST(HostApplication, EachWindowsVersionGetsItsOwnMark) {
  const struct {
    WindowsVersion version;
    bool hostApp;
    bool persisted;
  } cases[] = {
      {{10, 0}, true, false},
      {{6, 1}, true, false},
      {{6, 0}, false, true},
      {{5, 1}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version.major) + "." + std::to_string(c.version.minor));
    // Each case starts without either mark and leaves none behind.
    const test_support::TestRegistryKey application(HKEY_CLASSES_ROOT, kApplicationKey);
    const test_support::RegistryValueOverride persisted(HKEY_CURRENT_USER, kPersistedKey, 0, kExecutable,
                                                        std::nullopt);
    MarkAsHostApplication(c.version, FromWide(kExecutable));
    EXPECT_EQ(HostAppValueExists(), c.hostApp);
    EXPECT_EQ(test_support::ReadRegistryDword(HKEY_CURRENT_USER, kPersistedKey, kExecutable),
              c.persisted ? std::optional<DWORD>(32) : std::nullopt);
  }
}

}  // namespace
}  // namespace quorvex
