// A registration deferred to the next logon: the RunOnce command line
// quotes regsvr32's path and the library's, so paths with blanks start the
// right program with the right file.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "engine/variables.h"
#include "executor_machine_support.h"
#include "native/self_registration_windows.h"
#include "tests/support/registry_test_key.h"

namespace quorvex::testing {
namespace {

constexpr wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

TEST(DeferredRegistration, TheRunOnceCommandLineQuotesBothPaths) {
  SetVariable(u"ALLUSERS", u"FALSE", u"Test");
  const Text library = u"C:\\Program Files\\Quorvex Test\\component library.dll";
  const auto before = test_support::RegistryValueNames(HKEY_CURRENT_USER, kRunOnce);
  MachineHost host;
  ASSERT_EQ(RegisterFile(host, library, true, false), StepOutcome::Done);

  std::optional<std::wstring> command;
  for (const std::wstring& name : test_support::RegistryValueNames(HKEY_CURRENT_USER, kRunOnce)) {
    if (std::find(before.begin(), before.end(), name) != before.end()) continue;
    command = test_support::ReadRegistryString(HKEY_CURRENT_USER, kRunOnce, name);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunOnce, name.c_str());
  }
  ASSERT_TRUE(command.has_value());
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(*command, L"\"" + std::wstring(system) + L"\\regsvr32.exe\" \"" + WideCopy(library) + L"\" /s");
}

}  // namespace
}  // namespace quorvex::testing
