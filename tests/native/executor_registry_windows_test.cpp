// "Write Registry" against the real registry of the Wine prefix: every type,
// both views, the undo element it logs and what undoing it leaves behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "executor_machine_support.h"
#include "native/executor_registry_windows.h"
#include "native/executor_text.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/registry_test_key.h"

namespace quorvex::testing {
namespace {

using Value = test_support::RegistryValue;

// Returns nullopt when the value is absent, which lets the tests compare a missing value with an
// expected nullopt.
std::optional<Value> ReadValue(HKEY root, const Text& key, TextView name, REGSAM view) {
  return test_support::ReadRegistryValue(root, WideCopy(key), WideCopy(name), view);
}

// ASSERT_TRUE needs a void function; a failed write returns from this helper only, so the calling
// test goes on and then fails on its own checks.
void WriteValue(HKEY root, const Text& key, TextView name, DWORD type, const std::vector<uint8_t>& data,
                REGSAM view) {
  ASSERT_TRUE(test_support::SetRegistryValue(root, WideCopy(key), WideCopy(name), type, data, view));
}

// A key below Software\QuorvexTests named after the test, removed in both
// views before and after.
test_support::TestRegistryKey TestKey(HKEY root, const wchar_t* name) {
  return test_support::TestRegistryKey(root, std::wstring(L"Software\\QuorvexTests\\") + name);
}

// The six fields in the engine's order: permanent flag, root, key, value name, data, type. In
// these tests root "1" lands in HKEY_CURRENT_USER and "2" in HKEY_LOCAL_MACHINE, with an optional
// computer after a "|".
std::vector<Text> Block(TextView permanent, TextView root, const Text& key, TextView name, TextView data,
                        TextView type) {
  return {Text(permanent), Text(root), key, Text(name), Text(data), Text(type)};
}

// Little-endian, as REG_DWORD is stored: Dword(42) is {0x2A, 0, 0, 0} and Dword(0xFFFFFFFF) is
// four 0xFF bytes.
std::vector<uint8_t> Dword(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

TEST(WriteRegistryExecutor, WritesEveryTypeAsItsRegistryType) {
  const auto testKey = TestKey(HKEY_CURRENT_USER, L"WriteRegistryTypes");
  const Text path = KeyPathText(testKey);
  struct Case {
    const char16_t* type;
    const char16_t* data;
    std::optional<Value> expected;
  };
  // "-1" and "4294967295" both store 0xFFFFFFFF. BINARY takes hex in either case and drops a
  // trailing odd digit, so "0a1" gives just 0x0A. APPEND and PREPEND on an absent value make a
  // one-entry multi-string.
  const Case cases[] = {
      {u"STRING", u"plain text", Value{REG_SZ, StringValueBytes(u"plain text")}},
      {u"EXPANDSTRING", u"%TEMP%\\x", Value{REG_EXPAND_SZ, StringValueBytes(u"%TEMP%\\x")}},
      {u"INTEGER", u"42", Value{REG_DWORD, Dword(42)}},
      {u"INTEGER", u"-1", Value{REG_DWORD, Dword(0xFFFFFFFF)}},
      {u"INTEGER", u"4294967295", Value{REG_DWORD, Dword(0xFFFFFFFF)}},
      {u"BINARY", u"0A1B", Value{REG_BINARY, {0x0A, 0x1B}}},
      {u"BINARY", u"0a1", Value{REG_BINARY, {0x0A}}},
      {u"APPEND", u"only", Value{REG_MULTI_SZ, MultiStringBytes({u"only"})}},
      {u"PREPEND", u"only", Value{REG_MULTI_SZ, MultiStringBytes({u"only"})}},
      // A type the engine does not know writes nothing and is no failure.
      {u"FALSE", u"x", std::nullopt},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(Text(c.type) + u" " + c.data));
    MachineHost host;
    // Each case writes its own Value0, Value1, … so no case finds a value left by an earlier one.
    const Text name = u"Value" + IntToText(index++);
    EXPECT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", path, name, c.data, c.type)));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, path, name, KEY_WOW64_64KEY), c.expected);
    EXPECT_TRUE(host.errorPrompts.empty());
    // The undo element stays only for a value that was written.
    EXPECT_EQ(host.undo.size(), c.expected ? 1u : 0u);
  }
}

TEST(WriteRegistryExecutor, ProgressAndLogLineNameTheValue) {
  const auto testKey = TestKey(HKEY_CURRENT_USER, L"WriteRegistryTexts");
  const Text path = KeyPathText(testKey);
  MachineHost host;
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", path, u"Name", u"data", u"STRING")));
  ASSERT_EQ(host.progress.size(), 1u);
  // The progress text joins root, key, name and data with backslashes, and the action counts 512
  // units.
  EXPECT_EQ(host.progress[0].text, u"HKEY_CURRENT_USER\\" + path + u"\\Name\\data");
  EXPECT_EQ(host.progress[0].units, 512u);
  // In the log line the name and data run together ("Namedata"), unlike the progress text.
  EXPECT_EQ(host.logLines, (std::vector<Text>{u"        <Write Registry>",
                                              u"        < HKEY_CURRENT_USER\\" + path + u"\\Namedata >",
                                              u"        </Write Registry>"}));
}

TEST(WriteRegistryExecutor, AppendAndPrependExtendAMultiStringAndReplaceAnythingElse) {
  const auto testKey = TestKey(HKEY_CURRENT_USER, L"WriteRegistryAppend");
  const Text path = KeyPathText(testKey);
  const REGSAM view = KEY_WOW64_64KEY;
  WriteValue(HKEY_CURRENT_USER, path, u"Multi", REG_MULTI_SZ, MultiStringBytes({u"a", u"b"}), view);
  WriteValue(HKEY_CURRENT_USER, path, u"Plain", REG_SZ, StringValueBytes(u"old"), view);
  MachineHost host;
  // Worked sequence: Multi {a, b} becomes {a, b, c}, then {first, a, b, c}. APPEND onto the REG_SZ
  // "Plain" replaces it with the multi-string {new}.
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", path, u"Multi", u"c", u"APPEND")));
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", path, u"Multi", u"first", u"PREPEND")));
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", path, u"Plain", u"new", u"APPEND")));
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, path, u"Multi", view),
            (Value{REG_MULTI_SZ, MultiStringBytes({u"first", u"a", u"b", u"c"})}));
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, path, u"Plain", view),
            (Value{REG_MULTI_SZ, MultiStringBytes({u"new"})}));

  // Undoing the three writes puts both values back as they were.
  host.UndoAll();
  // Undo runs newest first, so Plain gets its REG_SZ back and Multi steps back through {a, b, c}
  // to {a, b}.
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, path, u"Multi", view),
            (Value{REG_MULTI_SZ, MultiStringBytes({u"a", u"b"})}));
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, path, u"Plain", view), (Value{REG_SZ, StringValueBytes(u"old")}));
}

// "12a" is not a whole number, so the INTEGER write prompts with code 1700 and writes nothing.
TEST(WriteRegistryExecutor, NonIntegerDataFailsWithCode1700) {
  const auto testKey = TestKey(HKEY_CURRENT_USER, L"WriteRegistryInteger");
  const Text path = KeyPathText(testKey);
  for (ErrorAnswer answer : {ErrorAnswer::Continue, ErrorAnswer::Abort}) {
    MachineHost host;
    host.ScriptErrors({{answer, nullptr}});
    const bool result = host.Run(u"Write Registry", Block(u"FALSE", u"1", path, u"Number", u"12a", u"INTEGER"));
    // Continue lets the action succeed past the failed step; Abort makes Run return false.
    EXPECT_EQ(result, answer == ErrorAnswer::Continue);
    ASSERT_EQ(host.errorPrompts.size(), 1u);
    EXPECT_EQ(host.errorPrompts[0].code, 1700u);
    EXPECT_NE(host.errorPrompts[0].message.find(u"\r\rHKEY_CURRENT_USER\\" + path + u"\\Number\\12a"),
              Text::npos);
    EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, path, u"Number", KEY_WOW64_64KEY));
    // Only after Continue is the undo list required to be empty.
    if (answer == ErrorAnswer::Continue) {
      EXPECT_TRUE(host.undo.empty());
    }
  }
}

// The host's bitness picks the view the value is written to; the undo element records it, so the
// undo acts in the same view.
TEST(WriteRegistryExecutor, TheRecordsBitnessSelectsTheRegistryView) {
  const auto testKey = TestKey(HKEY_LOCAL_MACHINE, L"WriteRegistryViews");
  const Text path = KeyPathText(testKey);
  struct Case {
    BitnessMode mode;
    REGSAM written;
    REGSAM other;
  };
  for (const Case& c : {Case{BitnessMode::Win32, KEY_WOW64_32KEY, KEY_WOW64_64KEY},
                        Case{BitnessMode::X64, KEY_WOW64_64KEY, KEY_WOW64_32KEY}}) {
    MachineHost host(c.mode);
    // Distinct names keep the two modes' values apart in the same key.
    const Text name = c.mode == BitnessMode::Win32 ? u"Win32" : u"x64";
    ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"2", path, name, u"v", u"STRING")));
    EXPECT_TRUE(ReadValue(HKEY_LOCAL_MACHINE, path, name, c.written));
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, path, name, c.other));
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(host.undo[0].bitness, c.mode);
    host.UndoAll();
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, path, name, c.written));
  }
}

TEST(WriteRegistryExecutor, UndoRemovesWhatWasCreatedAndRestoresWhatWasReplaced) {
  const auto testKey = TestKey(HKEY_CURRENT_USER, L"WriteRegistryUndo");
  const Text path = KeyPathText(testKey);
  const Text kept = KeyPathText(testKey, u"Kept");
  const Text created = KeyPathText(testKey, u"A\\B");
  const Text permanent = KeyPathText(testKey, u"Perm");
  const REGSAM view = KEY_WOW64_64KEY;
  // "Existing" starts as REG_DWORD 7. Overwriting it with a STRING must restore both the type and
  // the bytes.
  WriteValue(HKEY_CURRENT_USER, path, u"Existing", REG_DWORD, Dword(7), view);
  WriteValue(HKEY_CURRENT_USER, kept, u"Other", REG_SZ, StringValueBytes(u"user data"), view);
  test_support::SnapshotScope scope;
  scope.AddRegistryTree(HKEY_CURRENT_USER, testKey.Path(), test_support::RegistryViews::Only64);
  const test_support::MachineSnapshot before = test_support::MachineSnapshot::Capture(scope);

  MachineHost host;
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", path, u"Existing", u"new", u"STRING")));
  // Neither A nor A\B exists, so the element lists both keys, deepest first, and its weight is 512
  // × 3: the value plus two keys.
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", created, u"New", u"1", u"INTEGER")));
  // "Kept" already exists with another value, so the element lists no keys and the undo removes
  // only "Mine".
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", kept, u"Mine", u"m", u"STRING")));
  // A permanent write records no undo element, so three elements are left from four writes.
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"TRUE", u"1", permanent, u"Stays", u"p", u"STRING")));

  ASSERT_EQ(host.undo.size(), 3u);  // the permanent value logs nothing
  EXPECT_EQ(host.undo[0].action,
            UndoAction(RestoreRegistryValue{RegistryRoot::CurrentUser, u"", path, u"Existing", REG_DWORD, Dword(7)}));
  EXPECT_EQ(host.undo[1].action, UndoAction(DeleteRegistryValue{RegistryRoot::CurrentUser, u"", created, u"New",
                                                                {created, KeyPathText(testKey, u"A")}}));
  EXPECT_EQ(host.undo[1].weight, 512u * 3);
  EXPECT_EQ(host.undo[2].action, UndoAction(DeleteRegistryValue{RegistryRoot::CurrentUser, u"", kept, u"Mine", {}}));

  // Clearing the log leaves only the undo's lines for the check that follows.
  host.logLines.clear();
  EXPECT_EQ(host.UndoAll(), std::vector<UndoOutcome>(3, UndoOutcome::Done));
  // Only the permanent value and its key are left beside what was there.
  const test_support::SnapshotDifference difference =
      test_support::Compare(before, test_support::MachineSnapshot::Capture(scope));
  std::vector<std::string> added;
  for (const test_support::SnapshotChange& change : difference.added) added.push_back(change.location);
  // A snapshot location names a key as "HKCU(64)\path\" and a value as that key followed by
  // ":name". Only the permanent key and its value may be new.
  const std::string permanentKey = "HKCU(64)\\" + TextToUtf8(permanent) + "\\";
  EXPECT_EQ(added, (std::vector<std::string>{permanentKey, permanentKey + ":Stays"})) << difference.Describe();
  EXPECT_TRUE(difference.removed.empty() && difference.changed.empty()) << difference.Describe();
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, permanent, u"Stays", view), (Value{REG_SZ, StringValueBytes(u"p")}));
  EXPECT_TRUE(host.Logged(u"          < HKEY_CURRENT_USER\\" + KeyPathText(testKey, u"A") + u" >"));

  // A second replay finds everything gone or in place: no failure, no line
  // for what is already gone.
  host.logLines.clear();
  // The restore element is dropped; the two delete elements replay against values and keys that
  // are already gone.
  host.undo.erase(host.undo.begin());
  EXPECT_EQ(host.UndoAll(), std::vector<UndoOutcome>(2, UndoOutcome::Done));
  EXPECT_TRUE(host.logLines.empty());
}

// The computer after "|" is ignored for HKEY_CURRENT_USER: the value is written locally and the
// element's computer is empty.
TEST(WriteRegistryExecutor, RemoteComputerIsUsedOnlyWithLocalMachineAndUsers) {
  const auto testKey = TestKey(HKEY_CURRENT_USER, L"WriteRegistryRemote");
  const Text path = KeyPathText(testKey);
  {
    // HKEY_CURRENT_USER ignores the computer part.
    MachineHost host;
    ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1|NOSUCHHOST", path, u"V", u"x", u"STRING")));
    EXPECT_TRUE(ReadValue(HKEY_CURRENT_USER, path, u"V", KEY_WOW64_64KEY));
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(std::get<DeleteRegistryValue>(host.undo[0].action).computer, u"");
  }
  {
    // HKEY_LOCAL_MACHINE on a computer that cannot be reached: a failed step.
    MachineHost host;
    host.ScriptErrors({{ErrorAnswer::Continue, nullptr}});
    // With "2|NOSUCHHOST" the write fails and prompts; Continue returns true and records no undo
    // element.
    EXPECT_TRUE(host.Run(u"Write Registry",
                         Block(u"FALSE", u"2|NOSUCHHOST", u"Software\\QuorvexTests\\Remote", u"V", u"x", u"STRING")));
    EXPECT_EQ(host.errorPrompts.size(), 1u);
    EXPECT_TRUE(host.undo.empty());
  }
}

// WriteRegistryStep turns its arguments into the six fields, with false becoming "FALSE", and runs
// them as a nested record. An empty name writes the key's default value.
TEST(WriteRegistryExecutor, WriteRegistryStepRunsANestedRecord) {
  const auto testKey = TestKey(HKEY_CURRENT_USER, L"WriteRegistryStep");
  const Text path = KeyPathText(testKey);
  MachineHost host;
  ASSERT_TRUE(WriteRegistryStep(host, u"1", path, false, u"", u"default", u"STRING"));
  ASSERT_EQ(host.nested.size(), 1u);
  EXPECT_EQ(host.nested[0].second, Block(u"FALSE", u"1", path, u"", u"default", u"STRING"));
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, path, u"", KEY_WOW64_64KEY),
            (Value{REG_SZ, StringValueBytes(u"default")}));
}

}  // namespace
}  // namespace quorvex::testing
