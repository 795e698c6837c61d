// The registry commands in real runs, for what only a run shows: the
// commands reach the registry through the compiled script and the dispatch
// table, their results land in the run's variables, and "Set 64 Bit Mode"
// switches the view of the commands after it. Value types, failure markers,
// deletions and access rules case by case are the command tests' (unit)
// tables.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"
#include "tests/support/registry_test_key.h"

namespace quorvex::e2e {
namespace {

using namespace test_support;

using Records = std::vector<std::string>;
using Listing = std::vector<std::string>;

// The listing sorted as RegistryListing sorts it, so expectations can be
// written in reading order.
Listing Sorted(Listing listing) {
  std::sort(listing.begin(), listing.end());
  return listing;
}

// One run reads, checks, lists and deletes below a key of the test's; a
// stale variable shows that a failed read still stores its result.
TEST(RegistryCommandsE2E, ReadFindAndDeleteInARun) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"Software\\QuorvexE2E_RegistryRun");
  const std::wstring& path = key.Path();
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, path, L"Text", L"C:\\App"));
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"AllBits", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, path, L"", L"default text"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key.Below(L"One"), L"Inner", L"inner text"));
  ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, key.Below(L"Two\\Deeper")));

  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = "Set Variable(KEY, " + Quoted(path) +
                        ")\n"
                        "Read Registry(TEXT, 1, $KEY$, Text)\n"
                        "Read Registry(NUMBER, 1, $KEY$, AllBits)\n"
                        "Read Registry(DEFAULT, 1, $KEY$, \"\")\n"
                        "Check Registry(INNER, 1, $KEY$\\One, Inner)\n"
                        "Set Variable(MISSING, stale)\n"
                        "Read Registry(MISSING, 1, $KEY$, Missing)\n"
                        "Check Registry(NOKEY, 1, $KEY$\\Missing, Text)\n"
                        "Find All Registry(VALUES, 1, $KEY$, FALSE)\n"
                        "Find All Registry(KEYS, 1, $KEY$, TRUE)\n"
                        "Delete Registry(1, $KEY$, AllBits, FALSE)\n"
                        "Delete Registry(1, $KEY$\\Two, , TRUE)\n"
                        "Record(TEXT NUMBER DEFAULT INNER MISSING NOKEY KEYS, rec.dll)\n"
                        "Record(VALUES, rec.dll)\n"});
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.records.size(), 8u) << ::testing::PrintToString(run.records);
  EXPECT_EQ(Records(run.records.begin(), run.records.begin() + 7),
            (Records{"TEXT=C:\\App", "NUMBER=-1", "DEFAULT=default text", "INNER=inner text", "MISSING=",
                     "NOKEY=NO$KEY", "KEYS=One$NEWLINE$Two"}));
  // Value names come in the registry's order.
  const std::string values = run.records[7];
  for (const char* name : {"(Default)", "Text", "AllBits"}) {
    EXPECT_NE(values.find(name), std::string::npos) << values;
  }
  EXPECT_EQ(RegistryListing(HKEY_CURRENT_USER, path),
            Sorted({":", ":Text", "One\\", "One\\:Inner"}));
}

// The test writes the 32-bit view's key where 64-bit Windows keeps it,
// below Wow6432Node, and the native key beside it. "Win32" mode (the
// default) reads there, "Set 64 Bit Mode" moves the following commands to
// the native key and back.
TEST(RegistryCommandsE2E, BitnessModeChoosesTheRegistryView) {
  const std::wstring name = L"QuorvexE2E_RegistryViews";
  const TestRegistryKey native(HKEY_LOCAL_MACHINE, L"SOFTWARE\\" + name, KEY_WOW64_64KEY);
  const TestRegistryKey redirected(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\" + name, KEY_WOW64_64KEY);
  for (const TestRegistryKey* key : {&native, &redirected}) {
    const std::wstring where = key == &native ? L"native" : L"redirected";
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, key->Path(), L"Where", where, REG_SZ, KEY_WOW64_64KEY));
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, key->Path(), L"Doomed", L"x", REG_SZ, KEY_WOW64_64KEY));
  }
  const std::string keyText = "SOFTWARE\\" + ToUtf8(name);

  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = "Set Variable(KEY, " + Quoted(keyText) +
                        ")\n"
                        "Read Registry(WIN32_WHERE, 2, $KEY$, Where)\n"
                        "Set 64 Bit Mode(FALSE, FALSE, TRUE)\n"
                        "Read Registry(X64_WHERE, 2, $KEY$, Where)\n"
                        "Delete Registry(2, $KEY$, Doomed, FALSE)\n"
                        "Set 64 Bit Mode(TRUE, FALSE, FALSE)\n"
                        "Read Registry(WIN32_AGAIN, 2, $KEY$, Where)\n"
                        "Record(WIN32_WHERE X64_WHERE WIN32_AGAIN, rec.dll)\n"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, (Records{"WIN32_WHERE=redirected", "X64_WHERE=native", "WIN32_AGAIN=redirected"}));
  EXPECT_EQ(RegistryListing(HKEY_LOCAL_MACHINE, native.Path(), KEY_WOW64_64KEY), Sorted({":Where"}));
  EXPECT_EQ(RegistryListing(HKEY_LOCAL_MACHINE, redirected.Path(), KEY_WOW64_64KEY), Sorted({":Doomed", ":Where"}));
}

}  // namespace
}  // namespace quorvex::e2e
