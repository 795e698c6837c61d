// "Write Registry" against the real registry of the Wine prefix: every type,
// both views, the undo element it logs and what undoing it leaves behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "executor_machine_support.h"
#include "native/executor_registry_windows.h"
#include "native/executor_text.h"

namespace quorvex::testing {
namespace {

struct Value {
  DWORD type = 0;
  std::vector<uint8_t> data;
  bool operator==(const Value&) const = default;
};

std::optional<Value> ReadValue(HKEY root, const Text& key, TextView name, REGSAM view) {
  const RegistryKey opened = RegistryKey::Open(root, Wide(key), KEY_QUERY_VALUE | view);
  if (!opened) return std::nullopt;
  const std::wstring valueName = WideCopy(name);
  Value value;
  DWORD size = 0;
  if (RegQueryValueExW(opened.Get(), valueName.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.data.resize(size);
  RegQueryValueExW(opened.Get(), valueName.c_str(), nullptr, &value.type, value.data.data(), &size);
  return value;
}

void WriteValue(HKEY root, const Text& key, TextView name, DWORD type, const std::vector<uint8_t>& data,
                REGSAM view) {
  const RegistryKey created = RegistryKey::Create(root, Wide(key), KEY_SET_VALUE | view);
  ASSERT_TRUE(created);
  RegSetValueExW(created.Get(), WideCopy(name).c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
}

std::vector<Text> Block(TextView permanent, TextView root, const Text& key, TextView name, TextView data,
                        TextView type) {
  return {Text(permanent), Text(root), key, Text(name), Text(data), Text(type)};
}

std::vector<uint8_t> Dword(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

TEST(WriteRegistryExecutor, WritesEveryTypeAsItsRegistryType) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"WriteRegistryTypes");
  struct Case {
    const char16_t* type;
    const char16_t* data;
    std::optional<Value> expected;
  };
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
    const Text name = u"Value" + IntToText(index++);
    EXPECT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", key.Path(), name, c.data, c.type)));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key.Path(), name, KEY_WOW64_64KEY), c.expected);
    EXPECT_TRUE(host.errorPrompts.empty());
    // The undo element stays only for a value that was written.
    EXPECT_EQ(host.undo.size(), c.expected ? 1u : 0u);
  }
}

TEST(WriteRegistryExecutor, ProgressAndLogLineNameTheValue) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"WriteRegistryTexts");
  MachineHost host;
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", key.Path(), u"Name", u"data", u"STRING")));
  ASSERT_EQ(host.progress.size(), 1u);
  EXPECT_EQ(host.progress[0].text, u"HKEY_CURRENT_USER\\" + key.Path() + u"\\Name\\data");
  EXPECT_EQ(host.progress[0].units, 512u);
  EXPECT_EQ(host.logLines, (std::vector<Text>{u"        <Write Registry>",
                                              u"        < HKEY_CURRENT_USER\\" + key.Path() + u"\\Namedata >",
                                              u"        </Write Registry>"}));
}

TEST(WriteRegistryExecutor, AppendAndPrependExtendAMultiStringAndReplaceAnythingElse) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"WriteRegistryAppend");
  const REGSAM view = KEY_WOW64_64KEY;
  WriteValue(HKEY_CURRENT_USER, key.Path(), u"Multi", REG_MULTI_SZ, MultiStringBytes({u"a", u"b"}), view);
  WriteValue(HKEY_CURRENT_USER, key.Path(), u"Plain", REG_SZ, StringValueBytes(u"old"), view);
  MachineHost host;
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", key.Path(), u"Multi", u"c", u"APPEND")));
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", key.Path(), u"Multi", u"first", u"PREPEND")));
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", key.Path(), u"Plain", u"new", u"APPEND")));
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key.Path(), u"Multi", view),
            (Value{REG_MULTI_SZ, MultiStringBytes({u"first", u"a", u"b", u"c"})}));
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key.Path(), u"Plain", view),
            (Value{REG_MULTI_SZ, MultiStringBytes({u"new"})}));

  // Undoing the three writes puts both values back as they were.
  host.UndoAll();
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key.Path(), u"Multi", view),
            (Value{REG_MULTI_SZ, MultiStringBytes({u"a", u"b"})}));
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key.Path(), u"Plain", view), (Value{REG_SZ, StringValueBytes(u"old")}));
}

TEST(WriteRegistryExecutor, NonIntegerDataFailsWithCode1700) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"WriteRegistryInteger");
  for (ErrorAnswer answer : {ErrorAnswer::Continue, ErrorAnswer::Abort}) {
    MachineHost host;
    host.ScriptErrors({{answer, nullptr}});
    const bool result = host.Run(u"Write Registry", Block(u"FALSE", u"1", key.Path(), u"Number", u"12a", u"INTEGER"));
    EXPECT_EQ(result, answer == ErrorAnswer::Continue);
    ASSERT_EQ(host.errorPrompts.size(), 1u);
    EXPECT_EQ(host.errorPrompts[0].code, 1700u);
    EXPECT_NE(host.errorPrompts[0].message.find(u"\r\rHKEY_CURRENT_USER\\" + key.Path() + u"\\Number\\12a"),
              Text::npos);
    EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, key.Path(), u"Number", KEY_WOW64_64KEY));
    if (answer == ErrorAnswer::Continue) {
      EXPECT_TRUE(host.undo.empty());
    }
  }
}

TEST(WriteRegistryExecutor, TheRecordsBitnessSelectsTheRegistryView) {
  const TestRegistryKey key(HKEY_LOCAL_MACHINE, L"WriteRegistryViews");
  struct Case {
    BitnessMode mode;
    REGSAM written;
    REGSAM other;
  };
  for (const Case& c : {Case{BitnessMode::Win32, KEY_WOW64_32KEY, KEY_WOW64_64KEY},
                        Case{BitnessMode::X64, KEY_WOW64_64KEY, KEY_WOW64_32KEY}}) {
    MachineHost host(c.mode);
    const Text name = c.mode == BitnessMode::Win32 ? u"Win32" : u"x64";
    ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"2", key.Path(), name, u"v", u"STRING")));
    EXPECT_TRUE(ReadValue(HKEY_LOCAL_MACHINE, key.Path(), name, c.written));
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, key.Path(), name, c.other));
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(host.undo[0].bitness, c.mode);
    host.UndoAll();
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, key.Path(), name, c.written));
  }
}

TEST(WriteRegistryExecutor, UndoRemovesWhatWasCreatedAndRestoresWhatWasReplaced) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"WriteRegistryUndo");
  const REGSAM view = KEY_WOW64_64KEY;
  WriteValue(HKEY_CURRENT_USER, key.Path(), u"Existing", REG_DWORD, Dword(7), view);
  WriteValue(HKEY_CURRENT_USER, key.Sub(u"Kept"), u"Other", REG_SZ, StringValueBytes(u"user data"), view);
  const RegistrySnapshot before = TakeRegistrySnapshot(HKEY_CURRENT_USER, key.Path(), view);

  MachineHost host;
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", key.Path(), u"Existing", u"new", u"STRING")));
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", key.Sub(u"A\\B"), u"New", u"1", u"INTEGER")));
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1", key.Sub(u"Kept"), u"Mine", u"m", u"STRING")));
  ASSERT_TRUE(host.Run(u"Write Registry", Block(u"TRUE", u"1", key.Sub(u"Perm"), u"Stays", u"p", u"STRING")));

  ASSERT_EQ(host.undo.size(), 3u);  // the permanent value logs nothing
  EXPECT_EQ(host.undo[0].action,
            UndoAction(RestoreRegistryValue{RegistryRoot::CurrentUser, u"", key.Path(), u"Existing", REG_DWORD, Dword(7)}));
  EXPECT_EQ(host.undo[1].action, UndoAction(DeleteRegistryValue{RegistryRoot::CurrentUser, u"", key.Sub(u"A\\B"), u"New",
                                                                {key.Sub(u"A\\B"), key.Sub(u"A")}}));
  EXPECT_EQ(host.undo[1].weight, 512u * 3);
  EXPECT_EQ(host.undo[2].action,
            UndoAction(DeleteRegistryValue{RegistryRoot::CurrentUser, u"", key.Sub(u"Kept"), u"Mine", {}}));

  host.logLines.clear();
  EXPECT_EQ(host.UndoAll(), std::vector<UndoOutcome>(3, UndoOutcome::Done));
  RegistrySnapshot after = TakeRegistrySnapshot(HKEY_CURRENT_USER, key.Path(), view);
  // Only the permanent value and its key are left beside what was there.
  EXPECT_EQ(after.erase(WideCopy(key.Sub(u"Perm"))), 1u);
  EXPECT_EQ(after.erase(WideCopy(key.Sub(u"Perm")) + L"|Stays"), 1u);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(host.Logged(u"          < HKEY_CURRENT_USER\\" + key.Sub(u"A") + u" >"));

  // A second replay finds everything gone or in place: no failure, no line
  // for what is already gone.
  host.logLines.clear();
  host.undo.erase(host.undo.begin());
  EXPECT_EQ(host.UndoAll(), std::vector<UndoOutcome>(2, UndoOutcome::Done));
  EXPECT_TRUE(host.logLines.empty());
}

TEST(WriteRegistryExecutor, RemoteComputerIsUsedOnlyWithLocalMachineAndUsers) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"WriteRegistryRemote");
  {
    // HKEY_CURRENT_USER ignores the computer part.
    MachineHost host;
    ASSERT_TRUE(host.Run(u"Write Registry", Block(u"FALSE", u"1|NOSUCHHOST", key.Path(), u"V", u"x", u"STRING")));
    EXPECT_TRUE(ReadValue(HKEY_CURRENT_USER, key.Path(), u"V", KEY_WOW64_64KEY));
    ASSERT_EQ(host.undo.size(), 1u);
    EXPECT_EQ(std::get<DeleteRegistryValue>(host.undo[0].action).computer, u"");
  }
  {
    // HKEY_LOCAL_MACHINE on a computer that cannot be reached: a failed step.
    MachineHost host;
    host.ScriptErrors({{ErrorAnswer::Continue, nullptr}});
    EXPECT_TRUE(host.Run(u"Write Registry",
                         Block(u"FALSE", u"2|NOSUCHHOST", u"Software\\QuorvexTests\\Remote", u"V", u"x", u"STRING")));
    EXPECT_EQ(host.errorPrompts.size(), 1u);
    EXPECT_TRUE(host.undo.empty());
  }
}

TEST(WriteRegistryExecutor, WriteRegistryStepRunsANestedRecord) {
  const TestRegistryKey key(HKEY_CURRENT_USER, L"WriteRegistryStep");
  MachineHost host;
  ASSERT_TRUE(WriteRegistryStep(host, u"1", key.Path(), false, u"", u"default", u"STRING"));
  ASSERT_EQ(host.nested.size(), 1u);
  EXPECT_EQ(host.nested[0].second, Block(u"FALSE", u"1", key.Path(), u"", u"default", u"STRING"));
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, key.Path(), u"", KEY_WOW64_64KEY),
            (Value{REG_SZ, StringValueBytes(u"default")}));
}

}  // namespace
}  // namespace quorvex::testing
