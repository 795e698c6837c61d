// The registry commands in real runs: the test prepares keys named after
// itself through the Windows API, a setup reads or deletes them, and the
// test compares what the script recorded and what is left in the registry.
// Covered: every value type as "Read Registry" and "Check Registry" show it,
// name lists with "(Default)", the 32-bit and native registry views of the
// bitness modes, deletions that stay inside the key they name, and keys whose
// access rules shut the user out.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/registry_machine.h"
#include "tests/e2e/script_text.h"
#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {
namespace {

using Records = std::vector<std::string>;
using Listing = std::vector<std::string>;

// The listing sorted as RegistryListing sorts it, so expectations can be
// written in reading order.
Listing Sorted(Listing listing) {
  std::sort(listing.begin(), listing.end());
  return listing;
}

std::string Joined(const std::vector<std::wstring>& names, const std::wstring& emptyName = L"") {
  std::string joined;
  for (const std::wstring& name : names) {
    if (!joined.empty()) joined += "$NEWLINE$";
    joined += ToUtf8(name.empty() ? emptyName : name);
  }
  return joined;
}

struct ValueCase {
  const char* name;
  const char* computer;  // text after "|" in the target, nullptr for none
  const char* root;
  const char* key;  // below the test key, "" for the key itself
  const char* value;
  const char* read;   // what "Read Registry" stores
  const char* check;  // what "Check Registry" stores
};

const ValueCase kValueCases[] = {
    {"a string is the stored text", nullptr, "1", "", "Text", "C:\\App", "C:\\App"},
    {"an expandable string is not expanded", nullptr, "1", "", "Expand", "%SystemRoot%\\x", "%SystemRoot%\\x"},
    {"a DWORD with all bits set is signed", nullptr, "1", "", "AllBits", "-1", "-1"},
    {"a DWORD", nullptr, "1", "", "Count", "2147483647", "2147483647"},
    {"binary data as upper-case hex", nullptr, "1", "", "Bytes", "01AB00", "01AB00"},
    {"a string list joined by the line-break marker", nullptr, "1", "", "List", "a$NEWLINE$b", "a$NEWLINE$b"},
    {"an empty string list", nullptr, "1", "", "EmptyList", "", ""},
    {"a QWORD is of no readable type", nullptr, "1", "", "Wide", "", "UNKNOWN$TYPE"},
    {"the unnamed default value", nullptr, "1", "", "", "default text", "default text"},
    {"a value in a sub-key", nullptr, "1", "One", "Inner", "inner text", "inner text"},
    {"a missing value", nullptr, "1", "", "Missing", "", "NO$VALUE"},
    {"a missing key", nullptr, "1", "Missing", "Text", "", "NO$KEY"},
    {"current user ignores a computer name", "faraway", "1", "", "Text", "C:\\App", "C:\\App"},
    {"local machine connects to the computer named", "faraway", "2", "", "Text", "", "NO$COMPUTER"},
};

// One run reads every case with both commands and lists the key's value and
// sub-key names.
TEST(RegistryCommandsE2E, ValuesReadAsTextOrFailureMarkers) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"Software\\QuorvexE2E_RegistryValues");
  const std::wstring& path = key.Path();
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, path, L"Text", L"C:\\App"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, path, L"Expand", L"%SystemRoot%\\x", REG_EXPAND_SZ));
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"AllBits", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"Count", REG_DWORD, {0xFF, 0xFF, 0xFF, 0x7F}));
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"Bytes", REG_BINARY, {0x01, 0xAB, 0x00}));
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"List", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"EmptyList", REG_MULTI_SZ, {0, 0}));
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, path, L"Wide", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, path, L"", L"default text"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key.Below(L"One"), L"Inner", L"inner text"));
  ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, key.Below(L"Two")));

  std::string script = "Set Variable(KEY, " + Quoted(path) + ")\n";
  Records expected;
  int index = 0;
  for (const ValueCase& c : kValueCases) {
    const std::string suffix = std::to_string(index++);
    const std::string computer = c.computer == nullptr ? "" : std::string("|") + c.computer;
    const std::string keyText = std::string("$KEY$") + (*c.key ? std::string("\\") + c.key : "");
    const std::string rest = std::string(", ") + c.root + ", " + Quoted(keyText) + ", " + Quoted(c.value) + ")\n";
    // A stale value shows that a failed read still stores its result.
    script += "Set Variable(READ" + suffix + ", stale)\n";
    script += "Read Registry(" + Quoted("READ" + suffix + computer) + rest;
    script += "Check Registry(" + Quoted("CHECK" + suffix + computer) + rest;
    script += "Record(READ" + suffix + " CHECK" + suffix + ", rec.dll)\n";
    expected.push_back("READ" + suffix + "=" + c.read);
    expected.push_back("CHECK" + suffix + "=" + c.check);
  }
  script +=
      "Set Variable(NONE, stale)\n"
      "Find All Registry(VALUES, 1, $KEY$, FALSE)\n"
      "Find All Registry(KEYS, 1, $KEY$, TRUE)\n"
      "Find All Registry(NONE, 1, $KEY$\\Missing, TRUE)\n"
      "Record(VALUES KEYS NONE, rec.dll)\n";
  const std::vector<std::wstring> valueNames = RegistryValueNames(HKEY_CURRENT_USER, path);
  ASSERT_EQ(valueNames.size(), 9u);
  expected.push_back("VALUES=" + Joined(valueNames, L"(Default)"));
  expected.push_back("KEYS=" + Joined(RegistrySubKeyNames(HKEY_CURRENT_USER, path)));
  expected.push_back("NONE=");

  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(setup, {.script = script});
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.records.size(), expected.size()) << ::testing::PrintToString(run.records);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i / 2 < std::size(kValueCases) ? kValueCases[i / 2].name : "name lists");
    EXPECT_EQ(run.records[i], expected[i]);
  }
  EXPECT_NE(run.records[run.records.size() - 3].find("(Default)"), std::string::npos);
  EXPECT_EQ(run.records[run.records.size() - 2], "KEYS=One$NEWLINE$Two");
}

// The test writes the 32-bit view's key where 64-bit Windows keeps it,
// below Wow6432Node, and the native key beside it, both filled alike. "Win32"
// mode (the default) must read and delete there, "x64" mode the native key.
TEST(RegistryCommandsE2E, BitnessModeChoosesTheRegistryView) {
  const std::wstring name = L"QuorvexE2E_RegistryViews";
  const TestRegistryKey native(HKEY_LOCAL_MACHINE, L"SOFTWARE\\" + name, KEY_WOW64_64KEY);
  const TestRegistryKey redirected(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\" + name, KEY_WOW64_64KEY);
  for (const TestRegistryKey* key : {&native, &redirected}) {
    const std::wstring where = key == &native ? L"native" : L"redirected";
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, key->Path(), L"Where", where, REG_SZ, KEY_WOW64_64KEY));
    ASSERT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, key->Below(where), KEY_WOW64_64KEY));
    for (const wchar_t* doomed : {L"Doomed32", L"Doomed64"}) {
      ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, key->Path(), doomed, L"x", REG_SZ, KEY_WOW64_64KEY));
      ASSERT_TRUE(CreateRegistryKey(HKEY_LOCAL_MACHINE, key->Below(doomed) + L"\\Child", KEY_WOW64_64KEY));
    }
  }
  const std::string keyText = "SOFTWARE\\" + ToUtf8(name);

  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = "Set Variable(KEY, " + Quoted(keyText) +
                        ")\n"
                        "Read Registry(WIN32_WHERE, 2, $KEY$, Where)\n"
                        "Find All Registry(WIN32_KEYS, 2, $KEY$, TRUE)\n"
                        "Delete Registry(2, $KEY$, Doomed32, FALSE)\n"
                        "Delete Registry(2, $KEY$\\Doomed32, , TRUE)\n"
                        "Set 64 Bit Mode(FALSE, FALSE, TRUE)\n"
                        "Read Registry(X64_WHERE, 2, $KEY$, Where)\n"
                        "Find All Registry(X64_KEYS, 2, $KEY$, TRUE)\n"
                        "Delete Registry(2, $KEY$, Doomed64, FALSE)\n"
                        "Delete Registry(2, $KEY$\\Doomed64, , TRUE)\n"
                        "Set 64 Bit Mode(TRUE, FALSE, FALSE)\n"
                        "Read Registry(WIN32_AGAIN, 2, $KEY$, Where)\n"
                        "Record(WIN32_WHERE WIN32_KEYS X64_WHERE X64_KEYS WIN32_AGAIN, rec.dll)\n"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, (Records{"WIN32_WHERE=redirected", "WIN32_KEYS=Doomed32$NEWLINE$Doomed64$NEWLINE$redirected",
                                  "X64_WHERE=native", "X64_KEYS=Doomed32$NEWLINE$Doomed64$NEWLINE$native",
                                  "WIN32_AGAIN=redirected"}));
  // Each mode deleted in its own view only.
  EXPECT_EQ(RegistryListing(HKEY_LOCAL_MACHINE, redirected.Path(), KEY_WOW64_64KEY),
            Sorted({":Where", ":Doomed64", "Doomed64\\", "Doomed64\\Child\\", "redirected\\"}));
  EXPECT_EQ(RegistryListing(HKEY_LOCAL_MACHINE, native.Path(), KEY_WOW64_64KEY),
            Sorted({":Where", ":Doomed32", "Doomed32\\", "Doomed32\\Child\\", "native\\"}));
}

struct DeleteCase {
  const char* name;
  const char* target;  // root number, with "|" and a computer when wanted
  const char* key;     // below the case's key
  const char* value;
  const char* wholeKey;
  Listing left;  // what is left below the case's key
};

// Every case works on its own key, filled the same way: values Doomed and
// Kept and the default value, and the sub-keys Doomed (holding a value
// Doomed and a sub-key), DoomedSibling and Kept.
const DeleteCase kDeleteCases[] = {
    {"a value goes, the other values and the sub-keys' values stay", "1", "", "Doomed", "FALSE",
     {":", ":Kept", "Doomed\\", "Doomed\\:Doomed", "Doomed\\Child\\", "DoomedSibling\\", "Kept\\"}},
    {"an empty value name deletes the default value", "1", "", "", "FALSE",
     {":Doomed", ":Kept", "Doomed\\", "Doomed\\:Doomed", "Doomed\\Child\\", "DoomedSibling\\", "Kept\\"}},
    {"a whole key goes with its sub-keys, its siblings stay", "1", "Doomed", "Kept", "TRUE",
     {":", ":Doomed", ":Kept", "DoomedSibling\\", "Kept\\"}},
    {"a missing value changes nothing", "1", "", "Missing", "FALSE",
     {":", ":Doomed", ":Kept", "Doomed\\", "Doomed\\:Doomed", "Doomed\\Child\\", "DoomedSibling\\", "Kept\\"}},
    {"a missing key changes nothing", "1", "Missing", "", "TRUE",
     {":", ":Doomed", ":Kept", "Doomed\\", "Doomed\\:Doomed", "Doomed\\Child\\", "DoomedSibling\\", "Kept\\"}},
    {"a value of a missing key changes nothing", "1", "Missing", "Doomed", "FALSE",
     {":", ":Doomed", ":Kept", "Doomed\\", "Doomed\\:Doomed", "Doomed\\Child\\", "DoomedSibling\\", "Kept\\"}},
    {"current user ignores a computer name", "1|faraway", "Doomed", "", "TRUE",
     {":", ":Doomed", ":Kept", "DoomedSibling\\", "Kept\\"}},
};

TEST(RegistryCommandsE2E, DeleteRegistryRemovesOnlyWhatItNames) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"Software\\QuorvexE2E_RegistryDelete");
  std::string script = "Set Variable(KEY, " + Quoted(key.Path()) + ")\n";
  for (size_t i = 0; i < std::size(kDeleteCases); ++i) {
    const DeleteCase& c = kDeleteCases[i];
    const std::wstring caseKey = key.Below(L"Case" + std::to_wstring(i));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, caseKey, L"", L"default"));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, caseKey, L"Doomed", L"x"));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, caseKey, L"Kept", L"x"));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, caseKey + L"\\Doomed", L"Doomed", L"x"));
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, caseKey + L"\\Doomed\\Child"));
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, caseKey + L"\\DoomedSibling"));
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, caseKey + L"\\Kept"));
    const std::string keyText = "$KEY$\\Case" + std::to_string(i) + (*c.key ? std::string("\\") + c.key : "");
    script += std::string("Delete Registry(") + Quoted(c.target) + ", " + Quoted(keyText) + ", " + Quoted(c.value) +
              ", " + c.wholeKey + ")\n";
  }
  script += "Record(@end, rec.dll)\n";

  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(setup, {.script = script});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, Records{"@end"});
  for (size_t i = 0; i < std::size(kDeleteCases); ++i) {
    SCOPED_TRACE(kDeleteCases[i].name);
    EXPECT_EQ(RegistryListing(HKEY_CURRENT_USER, key.Below(L"Case" + std::to_wstring(i))), Sorted(kDeleteCases[i].left));
  }
}

// Keys whose rules let nobody in: reading gives the failure values, deleting
// does nothing, and the run goes on to its end. With
// NATIVE_OVERRIDE_PERMISSIONS "TRUE" a deletion takes the key over: a value
// goes and the key's rules come back, a whole key goes.
TEST(RegistryCommandsE2E, KeysThatRefuseAccessGiveFailureValues) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"Software\\QuorvexE2E_RegistryDenied");
  for (const wchar_t* name : {L"Kept", L"Overridden", L"Removed"}) {
    const std::wstring locked = key.Below(name);
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, locked, L"Value", L"x"));
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, locked, L"Other", L"y"));
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, locked + L"\\Child"));
    ASSERT_TRUE(DenyRegistryAccess(HKEY_CURRENT_USER, locked));
    ASSERT_EQ(OpenRegistryKeyStatus(HKEY_CURRENT_USER, locked, KEY_READ), ERROR_ACCESS_DENIED)
        << "the access rules are not enforced";
  }

  SetupFolder setup;
  const SetupRun run = BuildAndRunSilently(
      setup, {.script = "Set Variable(KEY, " + Quoted(key.Path()) +
                        ")\n"
                        "Set Variable(READ, stale)\n"
                        "Set Variable(VALUES, stale)\n"
                        "Set Variable(KEYS, stale)\n"
                        "Read Registry(READ, 1, $KEY$\\Kept, Value)\n"
                        "Check Registry(CHECK, 1, $KEY$\\Kept, Value)\n"
                        "Find All Registry(VALUES, 1, $KEY$\\Kept, FALSE)\n"
                        "Find All Registry(KEYS, 1, $KEY$\\Kept, TRUE)\n"
                        "Delete Registry(1, $KEY$\\Kept, Value, FALSE)\n"
                        "Delete Registry(1, $KEY$\\Kept, , TRUE)\n"
                        "Record(READ CHECK VALUES KEYS @not-overridden, rec.dll)\n"
                        "Set Variable(NATIVE_OVERRIDE_PERMISSIONS, TRUE)\n"
                        "Delete Registry(1, $KEY$\\Overridden, Value, FALSE)\n"
                        "Delete Registry(1, $KEY$\\Removed, , TRUE)\n"
                        "Record(@end, rec.dll)\n"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.records, (Records{"READ=", "CHECK=NO$KEY", "VALUES=", "KEYS=", "@not-overridden", "@end"}));

  EXPECT_EQ(OpenRegistryKeyStatus(HKEY_CURRENT_USER, key.Below(L"Kept"), KEY_READ), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenRegistryKeyStatus(HKEY_CURRENT_USER, key.Below(L"Overridden"), KEY_READ), ERROR_ACCESS_DENIED)
      << "the rules of a key whose value was deleted are put back";
  AllowRegistryAccess(HKEY_CURRENT_USER, key.Path());
  EXPECT_EQ(RegistryListing(HKEY_CURRENT_USER, key.Path()),
            Sorted({"Kept\\", "Kept\\:Other", "Kept\\:Value", "Kept\\Child\\", "Overridden\\", "Overridden\\:Other",
                     "Overridden\\Child\\"}));
}

}  // namespace
}  // namespace quorvex::e2e
