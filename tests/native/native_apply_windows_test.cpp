// The native thread and the apply service on the machine, with executors
// written here that change the registry for real: a delayed run of the
// plan and its uninstall, immediate actions, the rollback of an aborted
// run with its bar running backwards, the error policy of NATIVE_ERROR,
// the five answers of the prompts (asked on the script thread) and the
// overwrite prompt's Yes to All.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <optional>

#include "engine/comma_text.h"
#include "engine/execution_log.h"
#include "native/apply_commands.h"
#include "native/native_apply_windows.h"
#include "platform/file_handle.h"
#include "native/native_log_files_windows.h"
#include "platform/wide_text.h"
#include "tests/native/recording_support.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

// A key below Software\QuorvexTests named after the test, removed in both
// views before and after it.
std::wstring TestKeyPath() {
  // The key is named after the running test, so each test writes to its own key and no test sees
  // values left by another.
  return L"Software\\QuorvexTests\\NativeApply." +
         WideCopy(AsciiText(::testing::UnitTest::GetInstance()->current_test_info()->name()));
}

// Reads a string value from the given key under HKEY_CURRENT_USER; gives nullopt when
// ReadRegistryString finds none, which is how the tests check that an undo removed a value.
std::optional<Text> ReadValue(const Text& key, const Text& name) {
  const std::optional<std::wstring> text =
      test_support::ReadRegistryString(HKEY_CURRENT_USER, WideCopy(key), WideCopy(name));
  if (!text) return std::nullopt;
  return FromWide(*text);
}

// Answers the prompts from a queue and notes on which thread each was asked.
class QueuedPrompts final : public NativePrompts {
 public:
  // Consumed front to back, one answer per prompt; a test fills it with exactly the answers it
  // expects to be asked for.
  std::deque<PromptButton> answers;
  std::vector<Text> asked;
  // Set by Answer if any prompt is asked on a thread other than scriptThread; the prompt test
  // expects it to stay false.
  bool askedOnAnotherThread = false;
  // Captured when the object is constructed, which in these tests happens on the thread that runs
  // the script.
  DWORD scriptThread = GetCurrentThreadId();

  // The prefixes let a test tell an error prompt from an overwrite prompt in the asked list.
  PromptButton AskError(TextView text) override { return Answer(u"error: " + Text(text)); }
  PromptButton AskOverwrite(TextView text) override { return Answer(u"overwrite: " + Text(text)); }

 private:
  PromptButton Answer(Text question) {
    if (GetCurrentThreadId() != scriptThread) askedOnAnotherThread = true;
    asked.push_back(std::move(question));
    // With no answer left, the prompt gets Cancel, so a test that supplies too few answers ends in
    // a cancel instead of waiting.
    if (answers.empty()) return PromptButton::Cancel;
    const PromptButton answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class NativeApplyTest : public RecordingTest {
 protected:
  // Every test starts from these variable values; tests that need another policy override single
  // ones afterwards with SetVariable.
  void SetUp() override {
    RecordingTest::SetUp();
    for (const auto& [name, value] : std::initializer_list<std::pair<const char16_t*, const char16_t*>>{
             {u"NATIVE_ROLLBACK", u"TRUE"}, {u"NATIVE_LOGGING", u""}, {u"NATIVE_ERROR", u"PROMPT"},
             {u"NATIVE_OVERWRITE", u"PROMPT"}, {u"NATIVE_OVERWRITE_OLDER", u"FALSE"}, {u"NATIVE_PROGRESS", u"0"},
             {u"ABORTONERROR", u"TRUE"}, {u"ZARP_IsCancelled", u"FALSE"}, {u"MAINTENANCE", u"FALSE"}}) {
      SetVariable(name, value, u"Test");
    }
    // Silent by default, so no prompt is shown; the prompt tests set it back to false and pass a
    // QueuedPrompts.
    engine.silent = true;
    // No apply service is provided by default; ApplyChanges provides the one under test only for
    // the length of its call.
    engine.services.Provide<NativeApply>(nullptr);
    testKey.emplace(HKEY_CURRENT_USER, TestKeyPath());
    key = FromWide(testKey->Path());
    // The execution log goes into the test's temporary folder, where ExecutionLogLines reads it
    // back.
    executionLogPath = FromWide(folder / L"execution.log");
    ExecutionLog().SetPath(executionLogPath);

    // The undo element is logged before the value is written, so a value that exists always has a
    // way back; if progress or logging the undo fails, the step fails and nothing is written.
    actions[u"Write Registry"] = [this](ExecutorHost& host, const std::vector<Text>& fields) {
      accessFlags.push_back(host.Engine().bitnessView.registryAccessFlag);
      if (!host.NativeProgress(fields[0], 512)) return false;
      if (!host.LogUndo(DeleteRegistryValue{RegistryRoot::CurrentUser, u"", key, fields[0], {}})) return false;
      // The size is in bytes and counts the terminating null, as REG_SZ data needs.
      return RegSetKeyValueW(HKEY_CURRENT_USER, Wide(key), Wide(fields[0]), REG_SZ, Wide(fields[1]),
                             static_cast<DWORD>((fields[1].size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    };
    // Fails with the code of field 0 until the attempt of field 1 (0: never).
    actions[u"Fail Step"] = [this](ExecutorHost& host, const std::vector<Text>& fields) {
      const uint32_t code = static_cast<uint32_t>(std::stoul(TextToUtf8(fields[0])));
      const int succeedsAt = std::stoi(TextToUtf8(fields[1]));
      // Each pass counts one attempt. Abort fails the step, Continue ends it as done, and any
      // other answer tries again; with succeedsAt 0 the loop ends only through Abort or Continue.
      for (int attempt = 1;; ++attempt) {
        ++attempts;
        if (attempt == succeedsAt) return true;
        const ErrorAnswer answer = host.NativeErrorProcessor(u"Access is denied.\r\rStep", code);
        if (answer == ErrorAnswer::Abort) return false;
        if (answer == ErrorAnswer::Continue) return true;
      }
    };
    // Only a Copy answer counts as a copy; any other answer that is not Abort passes the step
    // without copying.
    actions[u"Copy File"] = [this](ExecutorHost& host, const std::vector<Text>& fields) {
      const OverwriteAnswer answer = host.NativeOverwriteProcessor(fields[0], fields[1]);
      if (answer == OverwriteAnswer::Abort) return false;
      if (answer == OverwriteAnswer::Copy) ++copies;
      return true;
    };
  }

  // The execution log is detached before the registry key is removed, so nothing the base class
  // does in its own TearDown writes to the test's log file.
  void TearDown() override {
    ExecutionLog().SetPath(u"");
    testKey.reset();
    RecordingTest::TearDown();
  }

  NativeExecutors Executors() {
    NativeExecutors executors;
    // An unknown command gives nullptr, which the last test relies on for its "No installation
    // step is built" error.
    executors.findAction = [this](TextView command) -> const ActionExecutor* {
      const auto found = actions.find(Text(command));
      return found == actions.end() ? nullptr : &found->second;
    };
    // The progress variable is noted before each undo, so a test can check that the bar runs
    // backwards during a rollback.
    executors.undo = [this](ExecutorHost&, const UndoElement& element, bool) {
      undonePositions.push_back(GetVariable(u"ZARP_thProgress"));
      const auto* value = std::get_if<DeleteRegistryValue>(&element.action);
      // Only DeleteRegistryValue elements can be undone here; any other kind reports Failed.
      if (value == nullptr) return UndoStepResult{UndoOutcome::Failed, {}};
      // The result is not checked: a value that is already gone still counts as undone.
      RegDeleteKeyValueW(HKEY_CURRENT_USER, Wide(value->key), Wide(value->valueName));
      return UndoStepResult{};
    };
    return executors;
  }

  // The fields are packed with EncodeCommaText, and the executors above receive them back as a
  // vector.
  static ActionRecord Record(const char16_t* command, std::vector<Text> fields,
                             BitnessMode bitness = BitnessMode::Win32) {
    return ActionRecord{command, 0, EncodeCommaText(fields), bitness};
  }

  // Runs one "Apply Changes" command whose result lands in RESULT; install and uninstall are
  // passed as the text "TRUE" or "FALSE".
  void ApplyChanges(WindowsNativeApply& service, const char16_t* install, const char16_t* uninstall) {
    const ScriptImage image = ImageOf({{u"Apply Changes", {u"", u"$RESULT$", install, uninstall}}});
    ProvidedService<NativeApply> provided(engine.services, &service);
    CommandContext context = ContextOf(image, 0);
    RunApplyChanges(context);
  }

  // Reads the log as UTF-16 little-endian by joining each pair of bytes; an odd last byte is
  // dropped, and a last line without CRLF is not returned.
  std::vector<Text> ExecutionLogLines() {
    std::ifstream file(TextToUtf8(executionLogPath), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Text text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
    std::vector<Text> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(u"\r\n", start)) != Text::npos; start = end + 2) lines.push_back(text.substr(start, end - start));
    return lines;
  }

  // Matches whole lines only, so the expected text must include the leading spaces of its nesting.
  bool LogHas(const Text& line) {
    const std::vector<Text> lines = ExecutionLogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  test_support::TemporaryFolder folder{L"native-apply"};
  Text executionLogPath;
  std::optional<test_support::TestRegistryKey> testKey;
  Text key;
  WindowsNativeLogFiles files;
  // The log's files are this base path with ".native.elements.log" and ".native.data.log" added,
  // as the first test checks.
  TNativeLog log{files, [this] { return FromWide(folder / L"cache\\{PRODUCT}"); }, u"{SESSION}"};
  // A one-command image for the services that do not run through ApplyChanges.
  const ScriptImage image = ImageOf({{u"Set Variable", {}}});
  std::map<Text, ActionExecutor> actions;
  // The fields from here down are filled by the executors above, so each test can check what the
  // steps saw and did.
  std::vector<uint32_t> accessFlags;
  std::vector<Text> undonePositions;
  int attempts = 0;
  int copies = 0;
};

TEST_F(NativeApplyTest, ADelayedRunAppliesThePlanAndUninstallTakesItBack) {
  ActionPlan().Append(Record(u"Write Registry", {u"One", u"1"}), 512);
  // The second record asks for the 64-bit view; the access flags checked below show that each step
  // ran in the view of its own record.
  ActionPlan().Append(Record(u"Write Registry", {u"Two", u"2"}, BitnessMode::X64), 512);
  WindowsNativeApply service(engine, image, log, Executors());

  ApplyChanges(service, u"TRUE", u"FALSE");
  EXPECT_EQ(GetVariable(u"RESULT"), u"COMPLETE");
  EXPECT_EQ(ReadValue(key, u"One"), Text(u"1"));
  EXPECT_EQ(ReadValue(key, u"Two"), Text(u"2"));
  // Each record in the registry view of its own bitness mode.
  EXPECT_EQ(accessFlags, (std::vector<uint32_t>{KEY_WOW64_32KEY, KEY_WOW64_64KEY}));
  // Two records of weight 512 each: 512 + 512 = 1024.
  EXPECT_EQ(GetVariable(u"NATIVE_PROGRESS"), u"1024");
  for (const char16_t* line : {u"      <NATIVE DELAYEDINSTALL>", u"        <Write Registry>", u"        </Write Registry>",
                               u"      </NATIVE DELAYEDINSTALL>"}) {
    EXPECT_TRUE(LogHas(line)) << TextToUtf8(line);
  }
  // The installation completed: from here on nothing is rolled back.
  EXPECT_FALSE(service.RollbackEnabled());
  EXPECT_TRUE(files.FileExists(FromWide(folder / L"cache\\{PRODUCT}.native.elements.log")));
  // Between jobs no file of the log is held open: the cache can be copied,
  // moved or removed by anyone.
  for (const wchar_t* suffix : {L".native.elements.log", L".native.data.log"}) {
    // A share mode of 0 opens the file only if no other handle to it is open.
    const FileHandle alone(CreateFileW((folder / (std::wstring(L"cache\\{PRODUCT}") + suffix)).c_str(), GENERIC_READ, 0,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(alone.valid()) << "held open: " << TextToUtf8(FromWide(suffix)) << ", error " << GetLastError();
  }

  // The uninstall takes both values back from the undo elements logged during the install.
  ApplyChanges(service, u"FALSE", u"TRUE");
  EXPECT_EQ(GetVariable(u"RESULT"), u"COMPLETE");
  EXPECT_EQ(ReadValue(key, u"One"), std::nullopt);
  EXPECT_EQ(ReadValue(key, u"Two"), std::nullopt);
  EXPECT_TRUE(LogHas(u"      <NATIVE UNINSTALL>"));
}

TEST_F(NativeApplyTest, AnAbortedDelayedRunIsRolledBackWithTheBarRunningBackwards) {
  SetVariable(u"NATIVE_ERROR", u"ABORT", u"Test");
  for (const char16_t* name : {u"A", u"B", u"C"}) ActionPlan().Append(Record(u"Write Registry", {name, u"x"}), 512);
  // Code 5 with succeedsAt 0 never succeeds, and the ABORT policy set above makes the fourth step
  // end the run.
  ActionPlan().Append(Record(u"Fail Step", {u"5", u"0"}), 512);
  WindowsNativeApply service(engine, image, log, Executors());

  ApplyChanges(service, u"TRUE", u"FALSE");
  EXPECT_EQ(GetVariable(u"RESULT"), u"CANCEL");
  EXPECT_EQ(GetVariable(u"LASTERROR"), u"Setup cancelled");
  for (const char16_t* name : {u"A", u"B", u"C"}) EXPECT_EQ(ReadValue(key, name), std::nullopt) << TextToUtf8(name);
  // The cancel that the abort made stays for the script to see.
  EXPECT_EQ(GetVariable(u"ZARP_IsCancelled"), u"TRUE");
  // Positions before each undo: the start of the replay, then the maximum
  // (1536) less what has been taken back.
  ASSERT_EQ(undonePositions.size(), 3u);
  // Three undo elements of 512 each give a maximum of 1536: before the second undo 1536 - 512 =
  // 1024, before the third 1536 - 1024 = 512.
  EXPECT_EQ(undonePositions[1], u"1024");
  EXPECT_EQ(undonePositions[2], u"512");
  EXPECT_TRUE(LogHas(u"      <NATIVE ROLLBACK>"));
  EXPECT_TRUE(LogHas(u"        <NATIVE ERROR>"));
  // The aborted run never reaches its closing tag.
  EXPECT_FALSE(LogHas(u"      </NATIVE DELAYEDINSTALL>"));
}

TEST_F(NativeApplyTest, ImmediateActionsRunOneByOneAndAnAbortRollsThemBack) {
  WindowsNativeApply service(engine, image, log, Executors());
  EXPECT_TRUE(service.RunImmediately(Record(u"Write Registry", {u"First", u"1"})));
  EXPECT_TRUE(service.RunImmediately(Record(u"Write Registry", {u"Second", u"2"})));
  EXPECT_EQ(ReadValue(key, u"Second"), Text(u"2"));
  SetVariable(u"NATIVE_ERROR", u"ABORT", u"Test");
  EXPECT_FALSE(service.RunImmediately(Record(u"Fail Step", {u"5", u"0"})));  // ABORTONERROR: the script ends
  ASSERT_TRUE(service.RollbackEnabled());
  // Rollback takes back both immediate actions, in the registry as well as in the log.
  service.Rollback();
  EXPECT_EQ(ReadValue(key, u"First"), std::nullopt);
  EXPECT_EQ(ReadValue(key, u"Second"), std::nullopt);

  // Without ABORTONERROR the cancel is accepted and the script goes on.
  SetVariable(u"ABORTONERROR", u"FALSE", u"Test");
  SetVariable(u"ZARP_IsCancelled", u"FALSE", u"Test");
  // The same failing step now returns true, and ABORTEDONERROR records that it was aborted.
  EXPECT_TRUE(service.RunImmediately(Record(u"Fail Step", {u"5", u"0"})));
  EXPECT_EQ(GetVariable(u"ABORTEDONERROR"), u"TRUE");
}

// A process killed in the middle of its run leaves the run's start in the
// log and no end; the next process takes that run back before it changes
// anything itself. A process whose script ended normally keeps its changes.
TEST_F(NativeApplyTest, TheNextProcessTakesBackTheRunOfAKilledOneButNotOfOneThatEnded) {
  // All three logs share the same files and differ only in their session, so the third one sees
  // the runs of the first two.
  const auto base = [this] { return FromWide(folder / L"cache\\{PRODUCT}"); };
  {
    TNativeLog endedLog(files, base, u"{ENDED}");
    WindowsNativeApply ended(engine, image, endedLog, Executors());
    ASSERT_TRUE(ended.RunImmediately(Record(u"Write Registry", {u"Kept", u"k"})));
    // Ending the script normally marks the run as ended, so its value "Kept" survives the recovery
    // below.
    ended.EndOfScript();
  }
  {
    // Killed: neither EndOfScript nor a completed "Apply Changes".
    TNativeLog killedLog(files, base, u"{KILLED}");
    WindowsNativeApply killed(engine, image, killedLog, Executors());
    ASSERT_TRUE(killed.RunImmediately(Record(u"Write Registry", {u"First", u"1"})));
    ASSERT_TRUE(killed.RunImmediately(Record(u"Write Registry", {u"Second", u"2"})));
  }
  // The killed run's changes are still in place until another process starts.
  ASSERT_EQ(ReadValue(key, u"Second"), Text(u"2"));

  TNativeLog nextLog(files, base, u"{NEXT}");
  WindowsNativeApply next(engine, image, nextLog, Executors());
  // The first action of the new process recovers the killed run before it writes "Third".
  ASSERT_TRUE(next.RunImmediately(Record(u"Write Registry", {u"Third", u"3"})));
  EXPECT_EQ(ReadValue(key, u"First"), std::nullopt);
  EXPECT_EQ(ReadValue(key, u"Second"), std::nullopt);
  EXPECT_EQ(ReadValue(key, u"Kept"), Text(u"k"));
  EXPECT_EQ(ReadValue(key, u"Third"), Text(u"3"));
  EXPECT_TRUE(LogHas(u"      <NATIVE RECOVER>"));
  // Taken back once: a later run finds nothing more to recover.
  EXPECT_TRUE(nextLog.FindInterruptedRuns().empty());
}

TEST_F(NativeApplyTest, TheErrorPolicyAnswersFailedStepsWithoutAsking) {
  struct Case {
    const char16_t* policy;
    const char16_t* code;
    const char16_t* succeedsAt;
    int attempts;
    bool goesOn;
    bool logged;
  };
  const Case cases[] = {
      {u"RETRY", u"5", u"3", 3, true, true},
      {u"IGNORE", u"5", u"0", 1, true, true},
      {u"ABORT", u"5", u"0", 1, false, true},
      {u"ABORT", u"0", u"0", 1, true, false},  // code 0: ignored at once, nothing logged
  };
  // With ABORTONERROR off, RunImmediately returns true even when the step aborts, as each case
  // below expects.
  SetVariable(u"ABORTONERROR", u"FALSE", u"Test");
  WindowsNativeApply service(engine, image, log, Executors());
  for (const Case& c : cases) {
    SetVariable(u"NATIVE_ERROR", c.policy, u"Test");
    SetVariable(u"ZARP_IsCancelled", u"FALSE", u"Test");
    SetVariable(u"ABORTEDONERROR", u"FALSE", u"Test");
    // Detaching, deleting and reattaching the log gives each case an empty execution log for
    // LogHas.
    ExecutionLog().SetPath(u"");
    DeleteFileW(Wide(executionLogPath));
    ExecutionLog().SetPath(executionLogPath);
    attempts = 0;
    // RETRY with succeedsAt 3 fails on attempts 1 and 2 and succeeds on attempt 3; IGNORE and
    // ABORT each stop after 1 attempt.
    EXPECT_TRUE(service.RunImmediately(Record(u"Fail Step", {c.code, c.succeedsAt})));
    EXPECT_EQ(attempts, c.attempts) << TextToUtf8(c.policy);
    EXPECT_EQ(LogHas(u"        </Fail Step>"), c.goesOn) << TextToUtf8(c.policy);
    EXPECT_EQ(GetVariable(u"ZARP_IsCancelled"), c.goesOn ? u"FALSE" : u"TRUE") << TextToUtf8(c.policy);
    // The logged error line keeps the raw carriage returns of the message.
    EXPECT_EQ(LogHas(u"          < Access is denied.\r\rStep >"), c.logged) << TextToUtf8(c.policy);
  }
}

TEST_F(NativeApplyTest, EachAnswerOfTheErrorPromptOnTheScriptThread) {
  engine.silent = false;
  SetVariable(u"ABORTONERROR", u"FALSE", u"Test");
  QueuedPrompts prompts;
  // The prompts are passed only to this service; with silent off, each failure is asked about.
  WindowsNativeApply service(engine, image, log, Executors(), &prompts);
  struct Case {
    std::vector<PromptButton> answers;
    int attempts;
    const char16_t* policyAfter;
    bool cancelled;
  };
  const Case cases[] = {
      {{PromptButton::Yes, PromptButton::No}, 2, u"PROMPT", false},
      {{PromptButton::No}, 1, u"PROMPT", false},
      {{PromptButton::YesToAll}, 3, u"RETRY", false},  // then retried without asking until it succeeds
      {{PromptButton::NoToAll}, 1, u"IGNORE", false},
      {{PromptButton::Cancel}, 1, u"PROMPT", true},
  };
  for (const Case& c : cases) {
    SetVariable(u"NATIVE_ERROR", u"PROMPT", u"Test");
    SetVariable(u"ZARP_IsCancelled", u"FALSE", u"Test");
    SetVariable(u"ABORTEDONERROR", u"FALSE", u"Test");
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    prompts.asked.clear();
    attempts = 0;
    // The return value is not checked, since the Cancel case ends differently from the others.
    service.RunImmediately(Record(u"Fail Step", {u"5", u"3"}));
    EXPECT_EQ(attempts, c.attempts);
    // Each queued answer must be used by exactly one prompt, no more and no fewer.
    EXPECT_EQ(prompts.asked.size(), c.answers.size());
    EXPECT_EQ(GetVariable(u"NATIVE_ERROR"), c.policyAfter);
    EXPECT_EQ(GetVariable(u"ZARP_IsCancelled"), c.cancelled ? u"TRUE" : u"FALSE");
  }
  ASSERT_FALSE(prompts.asked.empty());
  // The last question asked is the Cancel case's, with the retry question appended to the step's
  // message.
  EXPECT_EQ(prompts.asked.back(), u"error: Access is denied.\r\rStep\r\n\r\nWould you like to try again?");
  EXPECT_FALSE(prompts.askedOnAnotherThread);
  // Once a cancel has been accepted, failures are no longer asked about.
  prompts.asked.clear();
  // ZARP_IsCancelled is reset, yet no prompt follows, so the service keeps the accepted cancel in
  // its own state.
  SetVariable(u"ZARP_IsCancelled", u"FALSE", u"Test");
  service.RunImmediately(Record(u"Fail Step", {u"5", u"0"}));
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(NativeApplyTest, YesToAllInTheOverwritePromptMakesLaterOverwritesSilent) {
  engine.silent = false;
  const Text source = FromWide(folder / L"new.txt");
  const Text target = FromWide(folder / L"old.txt");
  // The target is written first and the source 20 ms later, so the source is the newer file.
  for (const Text& path : {target, source}) {
    std::ofstream(TextToUtf8(path)) << "x";
    Sleep(20);  // the source is the newer one
  }
  FILETIME older{};
  SYSTEMTIME time{2001, 1, 0, 1, 0, 0, 0, 0};
  SystemTimeToFileTime(&time, &older);
  // FILE_WRITE_ATTRIBUTES is enough for SetFileTime, which here moves only the target's last-write
  // time back to a fixed early time.
  HANDLE file = CreateFileW(Wide(target), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(file, nullptr, nullptr, &older);
  CloseHandle(file);

  QueuedPrompts prompts;
  prompts.answers = {PromptButton::YesToAll};
  WindowsNativeApply service(engine, image, log, Executors(), &prompts);
  EXPECT_TRUE(service.RunImmediately(Record(u"Copy File", {source, target})));
  // After Yes to All the second copy asks nothing and sets NATIVE_OVERWRITE to ALWAYS.
  EXPECT_TRUE(service.RunImmediately(Record(u"Copy File", {source, target})));
  EXPECT_EQ(copies, 2);
  ASSERT_EQ(prompts.asked.size(), 1u);
  // Plain text files have no version resource, so the prompt reports that there is no version
  // information.
  EXPECT_TRUE(prompts.asked[0].starts_with(u"overwrite: " + target + u"\r\rOld file version: <no version information>\r"))
      << TextToUtf8(prompts.asked[0]);
  EXPECT_EQ(GetVariable(u"NATIVE_OVERWRITE"), u"ALWAYS");

  // A missing target is copied without a question.
  SetVariable(u"NATIVE_OVERWRITE", u"NEVER", u"Test");
  EXPECT_TRUE(service.RunImmediately(Record(u"Copy File", {source, FromWide(folder / L"absent.txt")})));
  EXPECT_EQ(copies, 3);
}

TEST_F(NativeApplyTest, AnActionWithoutAnExecutorFailsWithAClearError) {
  WindowsNativeApply service(engine, image, log, Executors());
  // An unknown command still returns true from RunImmediately, with the reason left in LASTERROR.
  EXPECT_TRUE(service.RunImmediately(Record(u"Format Disk", {})));
  EXPECT_EQ(GetVariable(u"LASTERROR"), u"No installation step is built for \"Format Disk\" in this engine");
  ActionPlan().Append(Record(u"Format Disk", {}), 0);
  // In a delayed run the same unknown command makes the whole run end with ERROR.
  ApplyChanges(service, u"TRUE", u"FALSE");
  EXPECT_EQ(GetVariable(u"RESULT"), u"ERROR");
}

}  // namespace
}  // namespace quorvex::testing
