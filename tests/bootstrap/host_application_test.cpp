// The shell and compatibility marks written at the very start, read back
// from the registry.
#include "bootstrap/host_application.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr wchar_t kExecutable[] = L"C:\\Setups\\qvx_host_application_test.exe";
constexpr wchar_t kApplicationKey[] = L"Applications\\qvx_host_application_test.exe";
constexpr wchar_t kPersistedKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";

bool HostAppValueExists() {
  DWORD type = 0;
  DWORD size = 0;
  const LSTATUS status = RegGetValueW(HKEY_CLASSES_ROOT, kApplicationKey, L"IsHostApp", RRF_RT_ANY, &type, nullptr, &size);
  return status == ERROR_SUCCESS && type == REG_SZ && size <= sizeof(wchar_t);
}

bool PersistedValue(DWORD& data) {
  DWORD size = sizeof data;
  return RegGetValueW(HKEY_CURRENT_USER, kPersistedKey, kExecutable, RRF_RT_REG_DWORD, nullptr, &data, &size) ==
         ERROR_SUCCESS;
}

void CleanUp() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kApplicationKey);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersistedKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, kExecutable);
    RegCloseKey(key);
  }
}

class HostApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { CleanUp(); }
  void TearDown() override { CleanUp(); }
};

TEST_F(HostApplicationTest, EachWindowsVersionGetsItsOwnMark) {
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
    CleanUp();
    MarkAsHostApplication(c.version, FromWide(kExecutable));
    DWORD data = 0;
    EXPECT_EQ(HostAppValueExists(), c.hostApp) << c.version.major << "." << c.version.minor;
    EXPECT_EQ(PersistedValue(data), c.persisted) << c.version.major << "." << c.version.minor;
    if (c.persisted) {
      EXPECT_EQ(data, 32u);
    }
  }
}

}  // namespace
}  // namespace quorvex
