// "Edit INI File" and "Set Environment" on the real machine: every
// operation and mode, the undo element each logs, and the machine after
// undoing them.
#include <gtest/gtest.h>

#include <windows.h>

#include "executor_machine_support.h"
#include "native/executor_settings_windows.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

TEST(EditIniFileExecutor, OperationsOnAKey) {
  const test_support::TemporaryFolder scratch(L"QuorvexEditIni");
  const Text file = scratch.PathText() + u"settings.ini";
  // before and after are the key's text, nullopt when it is missing; changes says whether one undo
  // element is logged.
  struct Case {
    const char* name;
    std::optional<Text> before;
    int operation;
    Text value;
    std::optional<Text> after;
    bool changes;
  };
  // Operation 4 matches the item without regard to case: "a,b" without "B" gives "a". Operation 3
  // puts the value first: "a, b" with "c" gives "c, a, b".
  const Case cases[] = {
      {"0 writes", std::nullopt, 0, u"v", u"v", true},
      {"0 overwrites", u"old", 0, u"v", u"v", true},
      {"1 writes a missing key", std::nullopt, 1, u"v", u"v", true},
      {"1 keeps a key with text", u"old", 1, u"v", u"old", false},
      {"2 removes the key", u"old", 2, u"", std::nullopt, true},
      {"3 puts the value first in the list", u"a, b", 3, u"c", u"c, a, b", true},
      {"3 on a missing key", std::nullopt, 3, u"c", u"c", true},
      {"4 takes an item out", u"a, b, c", 4, u"b", u"a, c", true},
      {"4 takes the last item out", u"a,b", 4, u"B", u"a", true},
      {"4 removes a key holding only the item", u"a", 4, u"a", std::nullopt, true},
      {"4 leaves a list without the item", u"ab, c", 4, u"b", u"ab, c", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a file that holds only what it writes next.
    DeleteFileW(Wide(file));
    if (c.before) WriteIniValue(file, u"Section", u"Key", c.before);
    // A neighbouring key, which must survive both the edit and its undo.
    WriteIniValue(file, u"Section", u"Other", Text(u"stays"));
    MachineHost host;
    ASSERT_TRUE(host.Run(u"Edit INI File", {file, u"Section", u"Key", c.value, IntToText(c.operation)}));
    EXPECT_EQ(ReadIniValue(file, u"Section", u"Key"), c.after);
    EXPECT_EQ(host.undo.size(), c.changes ? 1u : 0u);
    if (c.changes) {
      // A changing edit reports 10240 progress units.
      EXPECT_EQ(host.progress.at(0).units, 10240u);
      // Log line format: eight spaces, then "< file: [Section] Key=text >", with empty text when
      // the key was removed.
      EXPECT_TRUE(host.Logged(u"        < " + file + u": [Section] Key=" + c.after.value_or(Text()) + u" >"));
    }
    // Undoing the edit brings the key back as it was.
    EXPECT_EQ(host.UndoAll(), std::vector<UndoOutcome>(host.undo.size(), UndoOutcome::Done));
    // Undo restores the missing state as well as the old text.
    EXPECT_EQ(ReadIniValue(file, u"Section", u"Key"), c.before);
    EXPECT_EQ(ReadIniValue(file, u"Section", u"Other"), Text(u"stays"));
  }
}

// Uninstall of an added list item removes only that item from the value as it reads at uninstall
// time, not the value saved at install.
TEST(EditIniFileExecutor, UninstallOfAListItemKeepsWhatOthersAddedSince) {
  const test_support::TemporaryFolder scratch(L"QuorvexEditIniList");
  const Text file = scratch.PathText() + u"list.ini";
  WriteIniValue(file, u"S", u"Plugins", Text(u"base"));
  MachineHost host;
  ASSERT_TRUE(host.Run(u"Edit INI File", {file, u"S", u"Plugins", u"mine", u"3"}));
  // Another program edits the list after the install.
  WriteIniValue(file, u"S", u"Plugins", Text(u"later, mine, base"));
  host.UndoAll(true);
  EXPECT_EQ(ReadIniValue(file, u"S", u"Plugins"), Text(u"later, base"));
}

// A variable of the user's environment, missing while the test runs and put
// back as it was when the owner goes, however the test ends.
class EnvironmentVariable {
 public:
  // missing_ is built from name_, so name_ must stay declared before it; the nullopt override
  // keeps the value missing while the object lives.
  explicit EnvironmentVariable(const wchar_t* name)
      : name_(name), missing_(HKEY_CURRENT_USER, kKey, 0, name_, std::nullopt) {}
  Text Name() const { return FromWide(name_); }
  // Gives nullopt unless both the type read and the string read succeed, so a missing value reads
  // as nullopt.
  std::optional<std::pair<DWORD, Text>> Read() const {
    const std::optional<test_support::RegistryValue> value =
        test_support::ReadRegistryValue(HKEY_CURRENT_USER, kKey, name_);
    const std::optional<std::wstring> text = test_support::ReadRegistryString(HKEY_CURRENT_USER, kKey, name_);
    if (!value || !text) return std::nullopt;
    return std::make_pair(value->type, FromWide(*text));
  }
  // The type goes through unchanged, which lets cases seed REG_EXPAND_SZ values.
  void Write(DWORD type, const std::wstring& text) const {
    EXPECT_TRUE(test_support::SetRegistryString(HKEY_CURRENT_USER, kKey, name_, text, type));
  }
  // Does nothing when the Environment key cannot be opened for writing.
  void Remove() const {
    const RegistryKey key = RegistryKey::Open(HKEY_CURRENT_USER, kKey, KEY_SET_VALUE);
    if (key) RegDeleteValueW(key.Get(), name_.c_str());
  }

 private:
  static constexpr const wchar_t* kKey = L"Environment";
  std::wstring name_;
  test_support::RegistryValueOverride missing_;
};

TEST(SetEnvironmentExecutor, ActionsAndModes) {
  const EnvironmentVariable variable(L"QUORVEX_TEST_PATH");
  using Value = std::optional<std::pair<DWORD, Text>>;
  struct Case {
    const char* name;
    Value before;
    const char16_t* action;
    const char16_t* mode;
    Value after;
  };
  // No separator is added: mode 0 puts ";C:\\B" before "C:\\A", giving ";C:\\BC:\\A". A new
  // variable is created as REG_SZ.
  const Case cases[] = {
      {"mode 1 appends", std::make_pair(REG_SZ, Text(u"C:\\A")), u"0", u"1", std::make_pair(REG_SZ, Text(u"C:\\A;C:\\B"))},
      {"mode 0 prepends", std::make_pair(REG_SZ, Text(u"C:\\A")), u"0", u"0", std::make_pair(REG_SZ, Text(u";C:\\BC:\\A"))},
      {"mode 2 replaces and keeps the expandable type", std::make_pair(REG_EXPAND_SZ, Text(u"%X%")), u"0", u"2",
       std::make_pair(REG_EXPAND_SZ, Text(u";C:\\B"))},
      {"a new variable", std::nullopt, u"0", u"1", std::make_pair(REG_SZ, Text(u";C:\\B"))},
      {"action 1 leaves an existing variable", std::make_pair(REG_SZ, Text(u"C:\\A")), u"1", u"2",
       std::make_pair(REG_SZ, Text(u"C:\\A"))},
      {"action 2 deletes it", std::make_pair(REG_SZ, Text(u"C:\\A")), u"2", u"2", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before) {
      variable.Write(c.before->first, WideCopy(c.before->second));
    } else {
      variable.Remove();
    }
    MachineHost host;
    // The fields are name, text, action, mode and the remove-at-uninstall flag, set TRUE here so
    // an undo element is logged.
    ASSERT_TRUE(host.Run(u"Set Environment", {variable.Name(), u";C:\\B", c.action, c.mode, u"TRUE", u"FALSE"}));
    EXPECT_EQ(variable.Read(), c.after);
    // Uninstall takes the change back.
    host.UndoAll(true);
    // Uninstall brings back the type as well as the text, and a missing variable stays missing.
    EXPECT_EQ(variable.Read(), c.before);
  }
}

// With the fifth field FALSE the change is still made and logged but not undone; it reports 1024
// units, not the 10240 of an INI edit.
TEST(SetEnvironmentExecutor, WithoutRemoveAtUninstallNothingIsLogged) {
  const EnvironmentVariable variable(L"QUORVEX_TEST_KEEP");
  MachineHost host;
  ASSERT_TRUE(host.Run(u"Set Environment", {variable.Name(), u"v", u"0", u"2", u"FALSE", u"FALSE"}));
  EXPECT_TRUE(host.undo.empty());
  EXPECT_TRUE(host.Logged(u"        < QUORVEX_TEST_KEEP=v >"));
  EXPECT_EQ(host.progress.at(0).units, 1024u);
}

}  // namespace
}  // namespace quorvex::testing
