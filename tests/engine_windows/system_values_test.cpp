// The machine values the host publishes: the registered owner and
// organisation read from the registry view Windows keeps them in, and the
// start-up values passed through.
#include <gtest/gtest.h>

#include <optional>

#include "engine/variables.h"
#include "engine_windows_test_support.h"

namespace quorvex::testing {
namespace {

// Registry key under HKEY_LOCAL_MACHINE whose RegisteredOwner and RegisteredOrganization values
// these tests override.
constexpr wchar_t kVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The value's bytes in memory order, the layout a REG_DWORD value holds; 42 gives four bytes.
std::vector<BYTE> DwordBytes(DWORD value) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  return std::vector<BYTE>(bytes, bytes + sizeof value);
}

// The 64-bit and the 32-bit view hold different texts, so a read from the redirected view would
// show up as "Wrong View" in the result.
TEST(SystemValues, RegisteredOwnerAndOrganisationComeFromTheNativeView) {
  // The owner text holds a non-ASCII letter, so the comparison also checks that the registry text
  // reaches the engine's UTF-16 Text unchanged.
  const RegistryValueOverride owner(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_64KEY, L"RegisteredOwner",
                                    std::wstring(L"Ada L\u00f6vlace"));
  const RegistryValueOverride organisation(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_64KEY,
                                           L"RegisteredOrganization", std::wstring(L"Analytical Engines Ltd"));
  // What a program would read in the 32-bit view must not be taken.
  const RegistryValueOverride redirectedOwner(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_32KEY, L"RegisteredOwner",
                                              std::wstring(L"Wrong View"));
  const RegistryValueOverride redirectedOrganisation(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_32KEY,
                                                     L"RegisteredOrganization", std::wstring(L"Wrong View"));
  TemporaryFolder folder(L"qvx-system-values");
  EngineState engine;
  WindowsRunnerHost host(StartupIn(folder), engine);

  const SystemValues values = host.ReadSystemValues();
  EXPECT_EQ(values.userName, u"Ada L\u00f6vlace");
  EXPECT_EQ(values.userCompany, u"Analytical Engines Ltd");
}

// A missing value, a REG_DWORD and a REG_BINARY each give an empty owner, while the text
// organisation value beside it is still read, so one unusable value does not spoil the other.
TEST(SystemValues, MissingOrNonTextRegistrationReadsAsEmpty) {
  struct Case {
    const char* what;
    std::optional<test_support::RegistryValue> value;  // nothing: missing
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"a number", test_support::RegistryValue{REG_DWORD, DwordBytes(42)}},
      {"binary", test_support::RegistryValue{REG_BINARY, {0x41, 0x00, 0x42, 0x00}}},
  };
  TemporaryFolder folder(L"qvx-system-values-missing");
  EngineState engine;
  // One host serves every case; the overrides live only for one pass of the loop, so each case
  // sees just its own owner value.
  WindowsRunnerHost host(StartupIn(folder), engine);
  for (const Case& entry : cases) {
    // Labels any failure inside this pass with the case's name.
    SCOPED_TRACE(entry.what);
    const RegistryValueOverride owner(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_64KEY, L"RegisteredOwner",
                                      entry.value);
    const RegistryValueOverride organisation(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_64KEY,
                                             L"RegisteredOrganization", std::wstring(L"Still Read"));
    const SystemValues values = host.ReadSystemValues();
    EXPECT_EQ(values.userName, u"");
    EXPECT_EQ(values.userCompany, u"Still Read");
  }
}

// Start-up values come back as given, except the default target folder, which reads empty even
// though a folder is passed in.
TEST(SystemValues, StartUpValuesPassThroughAndTheTargetFolderStartsEmpty) {
  TemporaryFolder folder(L"qvx-system-values-startup");
  SystemValues startup = StartupIn(folder);
  startup.silent = true;
  startup.logPath = FromWide(folder / L"setup.log");
  startup.sfxPath = u"C:\\Wrapper\\";
  startup.sfxFile = u"C:\\Wrapper\\setup.exe";
  startup.gpoPath = u"\\\\server\\share\\";
  // A non-empty value here, so the empty result checks that ReadSystemValues drops it rather than
  // passing it through.
  startup.defaultTargetFolder = u"C:\\Left\\Over\\";
  EngineState engine;
  WindowsRunnerHost host(startup, engine);

  // Each published field is compared with the start-up value it came from, not with a literal, so
  // the test holds wherever StartupIn puts its folders.
  const SystemValues values = host.ReadSystemValues();
  EXPECT_EQ(values.executableFile, startup.executableFile);
  EXPECT_EQ(values.executableFolder, startup.executableFolder);
  EXPECT_EQ(values.temporaryFolder, startup.temporaryFolder);
  EXPECT_EQ(values.supportFolder, startup.supportFolder);
  EXPECT_TRUE(values.silent);
  EXPECT_EQ(values.logPath, startup.logPath);
  EXPECT_EQ(values.commandLineTail, u"/s");
  EXPECT_EQ(values.sfxPath, startup.sfxPath);
  EXPECT_EQ(values.sfxFile, startup.sfxFile);
  EXPECT_EQ(values.gpoPath, startup.gpoPath);
  EXPECT_EQ(values.defaultTargetFolder, u"");
  // The test runs as Wine runs every program: elevated, in Administrators.
  EXPECT_TRUE(values.administrator);
}

}  // namespace
}  // namespace quorvex::testing
