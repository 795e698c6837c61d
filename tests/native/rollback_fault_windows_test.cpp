// Rollback proved by fault injection: a delayed plan of real installation
// steps (folders, payload files replacing existing and read-only ones,
// registry values in both views, an INI file, the user's environment, a
// shortcut) run on the machine of the Wine prefix with a failure injected
// at every point in turn, each run rolled back; the machine must then be as
// it was before, byte for byte and type for type. The failure comes as an
// Abort answer of the error policy, as the user's cancel seen at a progress
// report, or as an undo element that cannot be written; payload files are
// copied or hard-linked. The same over an installed product: a later run
// that fails must leave the product as it was installed.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/comma_text.h"
#include "engine/execution_log.h"
#include "engine/value_helpers.h"
#include "native/apply_commands.h"
#include "native/executors.h"
#include "native/native_apply_windows.h"
#include "native/native_log_files_windows.h"
#include "native/native_machine_executors_windows.h"
#include "native/payload_files.h"
#include "platform/wide_text.h"
#include "tests/native/executor_machine_support.h"
#include "tests/native/recording_support.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/registry_test_key.h"
#include "tests/support/saved_registry_value.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/unique_handle.h"

namespace quorvex::testing {
namespace {

using test_support::MachineSnapshot;
using test_support::SameMachineState;

enum class FaultKind {
  None,    // the run goes through
  Abort,   // the k-th failure point fails and the error policy answers Abort
  Cancel,  // the user cancels and the k-th progress report sees it
  UndoLog,  // the k-th undo element cannot be written (the disk is full)
};

// Where a run fails, shared by every executor of the run (nested ones
// included). Failure points for an Abort: the end of each action and each
// payload file copied; for a cancel: each progress report; for the undo
// log: each element logged.
struct FaultPlan {
  FaultKind kind = FaultKind::None;
  int due = 0;
  // Counted during the run (on the native thread, read after it).
  int pointsPassed = 0;
  bool injected = false;
  bool abortPending = false;
  bool stopNotSeen = false;
  std::vector<Text> copiedLines;  // the execution-log lines of payload files copied
};

// The native thread's host as the executors see it, with the fault of the
// plan put in: every call goes to the real host.
class FaultingHost final : public ExecutorHost {
 public:
  FaultingHost(ExecutorHost& host, FaultPlan& plan) : host_(host), plan_(plan) {}

  EngineState& Engine() override { return host_.Engine(); }
  BitnessMode Bitness() const override { return host_.Bitness(); }

  bool NativeProgress(TextView text, uint64_t units) override {
    if (plan_.abortPending) return !AbortHere();
    if (plan_.kind == FaultKind::Cancel && PointReached()) return !CancelHere(text, units);
    return host_.NativeProgress(text, units);
  }
  bool CountsCopiedBytes() const override { return host_.CountsCopiedBytes(); }
  void SetByteProgress(bool on) override { host_.SetByteProgress(on); }
  void BackUpProgress() override { host_.BackUpProgress(); }
  void RestoreProgressBackup() override { host_.RestoreProgressBackup(); }
  ErrorAnswer NativeErrorProcessor(TextView message, uint32_t errorCode) override {
    return host_.NativeErrorProcessor(message, errorCode);
  }
  OverwriteAnswer NativeOverwriteProcessor(TextView source, TextView target) override {
    return host_.NativeOverwriteProcessor(source, target);
  }
  bool LogUndo(UndoAction action) override {
    if (plan_.kind == FaultKind::UndoLog && PointReached()) {
      plan_.injected = true;
      return false;
    }
    return host_.LogUndo(std::move(action));
  }
  void UnlogLast() override { host_.UnlogLast(); }
  // Each element of a batch is a failure point of its own.
  bool LogUndoBatch(const std::vector<UndoAction>& actions) override {
    for (size_t i = 0; i < actions.size(); ++i) {
      if (plan_.kind == FaultKind::UndoLog && PointReached()) {
        plan_.injected = true;
        return false;
      }
    }
    return host_.LogUndoBatch(actions);
  }
  bool UnlogLastDurably(size_t count) override { return host_.UnlogLastDurably(count); }
  void WriteLogLine(TextView line) override {
    host_.WriteLogLine(line);
    // A payload file has been copied: the next step after it fails.
    const bool copiedFile =
        std::find(plan_.copiedLines.begin(), plan_.copiedLines.end(), line) != plan_.copiedLines.end();
    if (copiedFile && plan_.kind == FaultKind::Abort && PointReached()) plan_.abortPending = true;
  }
  bool ExecuteNested(TextView command, const std::vector<Text>& fields) override {
    return host_.ExecuteNested(command, fields);
  }
  void SetRebootNeeded() override { host_.SetRebootNeeded(); }
  Text RevisionCacheFolder() override { return host_.RevisionCacheFolder(); }
  Text SourceFolder() override { return host_.SourceFolder(); }

  // The action's own steps are done: its end is a failure point.
  bool ActionEnded() {
    if (plan_.abortPending) return !AbortHere();
    if (plan_.kind == FaultKind::Abort && PointReached()) return !AbortHere();
    return true;
  }

 private:
  bool PointReached() {
    if (plan_.injected) return false;
    return ++plan_.pointsPassed == plan_.due;
  }
  // The step fails; the error policy (NATIVE_ERROR "ABORT") answers.
  bool AbortHere() {
    plan_.abortPending = false;
    plan_.injected = true;
    return host_.NativeErrorProcessor(u"The device is not ready.\r\rInjected fault", ERROR_NOT_READY) ==
           ErrorAnswer::Abort;
  }
  // The user cancels, as the Cancel button does: the waiting script thread
  // tells the native thread to stop, which the progress reports then see.
  bool CancelHere(TextView text, uint64_t units) {
    plan_.injected = true;
    SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test");
    bool goOn = host_.NativeProgress(text, units);
    for (int spin = 0; goOn && spin < 20000; ++spin) {
      Sleep(1);
      goOn = host_.NativeProgress(u"$IGNORE$", 0);
    }
    if (goOn) plan_.stopNotSeen = true;
    return !goOn;
  }

  ExecutorHost& host_;
  FaultPlan& plan_;
};

// The machine's executors, each run through a FaultingHost.
class FaultingExecutors {
 public:
  explicit FaultingExecutors(FaultPlan& plan) : plan_(plan) {
    for (const char16_t* command : {u"Create Folder", u"Install Files", u"Write Registry", u"Edit INI File",
                                    u"Set Environment", u"Create Shortcut"}) {
      const ActionExecutor* real = FindActionExecutor(command);
      if (real == nullptr) {
        ADD_FAILURE() << "no executor for " << TextToUtf8(command);
        continue;
      }
      wrapped_[command] = [this, real](ExecutorHost& host, const std::vector<Text>& fields) {
        FaultingHost faulting(host, plan_);
        return (*real)(faulting, fields) && faulting.ActionEnded();
      };
    }
  }
  NativeExecutors Executors() {
    NativeExecutors executors = MachineExecutors();
    executors.findAction = [this](TextView command) -> const ActionExecutor* {
      const auto found = wrapped_.find(Text(command));
      return found != wrapped_.end() ? &found->second : FindActionExecutor(command);
    };
    return executors;
  }

 private:
  FaultPlan& plan_;
  std::map<Text, ActionExecutor> wrapped_;
};

std::vector<uint8_t> Utf16Bytes(const std::wstring& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
  return std::vector<uint8_t>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

// How many names the file has (2: a hard link to the payload file).
int LinkCount(const Text& path) {
  const test_support::UniqueHandle file(CreateFileW(Wide(path), FILE_READ_ATTRIBUTES,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &information)) return 0;
  return static_cast<int>(information.nNumberOfLinks);
}

constexpr const wchar_t* kVariable = L"QUORVEX_FAULT_TEST_PATH";
constexpr const wchar_t* kTestKey = L"Software\\QuorvexTests\\RollbackFaults";

class RollbackFaultTest : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    for (const auto& [name, value] : std::initializer_list<std::pair<const char16_t*, const char16_t*>>{
             {u"NATIVE_ROLLBACK", u"TRUE"}, {u"NATIVE_LOGGING", u""}, {u"NATIVE_ERROR", u"ABORT"},
             {u"NATIVE_OVERWRITE", u"ALWAYS"}, {u"NATIVE_OVERWRITE_OLDER", u"TRUE"}, {u"ABORTONERROR", u"TRUE"},
             {u"MAINTENANCE", u"FALSE"}}) {
      SetVariable(name, value, u"Test");
    }
    SetVariable(u"DATADIR", source.PathText(), u"Test");
    engine.silent = true;
    engine.services.Provide<NativeApply>(nullptr);
    engine.services.Provide<PayloadFileTable>(&table);
    ExecutionLog().SetPath(FromWide(logs / L"execution.log"));

    // Two releases of three payload files; the second file spans more than
    // one copy chunk, so a cancel can come in the middle of it.
    for (const wchar_t* release : {L"v1", L"v2"}) {
      CreateDirectoryW((source / release).c_str(), nullptr);
      const std::string tag = TextToUtf8(FromWide(release));
      WriteFileBytes(FromWide(source / release) + u"\\a.txt", "a " + tag);
      WriteFileBytes(FromWide(source / release) + u"\\b.dat", std::string(1536 * 1024, tag == "v1" ? 'b' : 'B'));
      WriteFileBytes(FromWide(source / release) + u"\\c.txt", "c " + tag);
    }
    // What the user had before: a file the payload replaces, a read-only
    // one, an INI file, a value of another type in each registry view and
    // an expandable environment variable.
    CreateDirectoryW((target / L"app").c_str(), nullptr);
    WriteFileBytes(App(u"a.txt"), "the user's own a, longer than the new one");
    WriteFileBytes(App(u"c.txt"), "the user's read-only c");
    SetFileAttributesW(Wide(App(u"c.txt")), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    WriteFileBytes(IniFile(), "; the user's settings\r\n[Main]\r\nTheme=dark\r\n");
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      ASSERT_TRUE(test_support::SetRegistryDword(HKEY_LOCAL_MACHINE, kTestKey, L"Existing",
                                                 view == KEY_WOW64_64KEY ? 64 : 32, view));
    }
    variable.emplace(HKEY_CURRENT_USER, L"Environment", 0, kVariable,
                     test_support::RegistryValue{REG_EXPAND_SZ, Utf16Bytes(L"%SystemRoot%\\tools")});

    scope.AddFolderTree(target.Path());
    scope.AddFolderTree(source.Path());
    scope.AddRegistryTree(HKEY_LOCAL_MACHINE, kTestKey, test_support::RegistryViews::Both);
    scope.AddRegistryTree(HKEY_CURRENT_USER, L"Environment", test_support::RegistryViews::Only64);
  }

  void TearDown() override {
    ExecutionLog().SetPath(u"");
    variable.reset();
    RecordingTest::TearDown();
  }

  Text App(TextView name) const { return target.PathText() + u"app\\" + Text(name); }
  Text IniFile() const { return target.PathText() + u"app\\settings.ini"; }

  // The plan of one release: every kind of step, each registry value in
  // both views through the record's bitness.
  void PlanRelease(int release) {
    const bool first = release == 1;
    const Text key = FromWide(kTestKey);
    auto add = [](const char16_t* command, std::vector<Text> fields, BitnessMode bitness = BitnessMode::X64) {
      ActionPlan().Append(ActionRecord{command, 0, EncodeCommaText(fields), bitness}, 1024);
    };
    ActionPlan().Clear();
    add(u"Create Folder", {target.PathText() + (first ? u"data\\logs" : u"data\\cache\\v2")});
    // Header, target, read-only, hidden, system, stop if not installed,
    // self-register, shared, permanent, only if absent: the second release
    // installs its files read-only.
    add(u"Install Files", {first ? u"HDR1" : u"HDR2", target.PathText() + u"app", first ? u"FALSE" : u"TRUE", u"FALSE",
                           u"FALSE", u"FALSE", u"FALSE", u"FALSE", u"FALSE", u"FALSE"});
    for (const BitnessMode bitness : {BitnessMode::X64, BitnessMode::Win32}) {
      // Permanent, root (HKEY_LOCAL_MACHINE), key, name, data, type.
      add(u"Write Registry", {u"FALSE", u"2", key, u"New", first ? u"made" : u"0A0B", first ? u"STRING" : u"BINARY"},
          bitness);
      add(u"Write Registry",
          {u"FALSE", u"2", key, u"Existing", first ? u"now a string" : u"5", first ? u"STRING" : u"INTEGER"},
          bitness);
    }
    add(u"Write Registry", {u"FALSE", u"2", key + u"\\Sub\\Deep", first ? u"Made" : u"Again", u"1", u"INTEGER"});
    // File, section, key, value, operation (0 writes).
    add(u"Edit INI File", {IniFile(), u"Main", first ? u"Theme" : u"Size", first ? u"light" : u"large", u"0"});
    // Name, value, action (0 sets), mode (1 appends), remove at uninstall,
    // system-wide.
    add(u"Set Environment", {FromWide(kVariable), first ? u";C:\\App" : u";C:\\App2", u"0", u"1", u"TRUE", u"FALSE"});
    // Name, description, folder, target, arguments, working folder, icon,
    // icon index, show command.
    add(u"Create Shortcut", {u"App", first ? u"first" : u"second", target.PathText() + u"menu\\group",
                             App(u"a.txt"), first ? u"" : u"--v2", u"", u"", u"0", u"1"});
    plannedActions = static_cast<int>(ActionPlan().Records().size());
  }

  struct RunResult {
    Text result;
    bool injected = false;
    bool stopNotSeen = false;
  };

  // One setup session applying the plan of release with the fault given;
  // each session has its own run in the product's undo log.
  RunResult ApplyRelease(int release, FaultKind kind, int due) {
    PlanRelease(release);
    SetVariable(u"ZARP_IsCancelled", u"FALSE", u"Test");
    SetVariable(u"ABORTEDONERROR", u"FALSE", u"Test");
    SetVariable(u"NATIVE_PROGRESS", u"0", u"Test");
    FaultPlan plan;
    plan.kind = kind;
    plan.due = due;
    for (const TextView name : {u"a.txt", u"b.dat", u"c.txt"}) {
      plan.copiedLines.push_back(u"        < " + App(name) + u" >");
    }
    FaultingExecutors executors(plan);
    TNativeLog log{files, [this] { return FromWide(logs / L"cache\\{PRODUCT}"); },
                   u"{SESSION-" + IntToText(++sessions) + u"}"};
    WindowsNativeApply service(engine, image, log, executors.Executors());
    {
      const ScriptImage applyImage = ImageOf({{u"Apply Changes", {u"", u"$RESULT$", u"TRUE", u"FALSE"}}});
      ProvidedService<NativeApply> provided(engine.services, &service);
      CommandContext context = ContextOf(applyImage, 0);
      RunApplyChanges(context);
    }
    return RunResult{GetVariable(u"RESULT"), plan.injected, plan.stopNotSeen};
  }

  // Fails the release's run at every failure point in turn, each rolled
  // back, and proves the machine as expected after each; the run past the
  // last point completes. The number of runs that failed.
  int FailAtEveryPoint(int release, FaultKind kind, const MachineSnapshot& expected) {
    for (int due = 1; due < 1000; ++due) {
      SCOPED_TRACE("failure at point " + std::to_string(due));
      const RunResult run = ApplyRelease(release, kind, due);
      if (!run.injected) {
        EXPECT_EQ(run.result, u"COMPLETE");
        return due - 1;
      }
      EXPECT_EQ(run.result, u"CANCEL");
      EXPECT_FALSE(run.stopNotSeen) << "the native thread was never told to stop";
      EXPECT_TRUE(SameMachineState(expected, MachineSnapshot::Capture(scope)));
    }
    ADD_FAILURE() << "the run never completed";
    return 0;
  }

  // What the run that completed left: the release's files (read-only in
  // the second, hard links to the payload when asked), values and shortcut.
  void ExpectReleaseInstalled(int release) {
    const bool first = release == 1;
    const int links = IsTrue(GetVariable(u"NATIVE_HARDLINK")) ? 2 : 1;
    EXPECT_EQ(LinkCount(App(u"b.dat")), links);
    EXPECT_EQ(ReadFileBytes(App(u"a.txt")), first ? "a v1" : "a v2");
    EXPECT_EQ(ReadFileBytes(App(u"c.txt")), first ? "c v1" : "c v2");
    EXPECT_EQ((GetFileAttributesW(Wide(App(u"b.dat"))) & FILE_ATTRIBUTE_READONLY) != 0, !first);
    const test_support::RegistryValue existing =
        first ? test_support::RegistryValue{REG_SZ, Utf16Bytes(L"now a string")}
              : test_support::RegistryValue{REG_DWORD, {5, 0, 0, 0}};
    EXPECT_EQ(test_support::ReadRegistryValue(HKEY_LOCAL_MACHINE, kTestKey, L"Existing", KEY_WOW64_32KEY), existing);
    EXPECT_TRUE(Exists(target.PathText() + u"menu\\group\\App.lnk"));
    EXPECT_EQ(test_support::ReadRegistryString(HKEY_CURRENT_USER, L"Environment", kVariable),
              std::wstring(first ? L"%SystemRoot%\\tools;C:\\App" : L"%SystemRoot%\\tools;C:\\App;C:\\App2"));
  }

  test_support::TemporaryFolder source{L"QuorvexFaultSource"};
  test_support::TemporaryFolder target{L"QuorvexFaultTarget"};
  test_support::TemporaryFolder logs{L"QuorvexFaultLogs"};
  test_support::TestRegistryKey testKey{HKEY_LOCAL_MACHINE, kTestKey, KEY_WOW64_64KEY};
  std::optional<test_support::RegistryValueOverride> variable;
  const std::vector<Text> tableEntries{u"HDR1", u"NEWHEADER", u"v1\\a.txt", u"", u"v1\\b.dat", u"", u"v1\\c.txt", u"",
                                       u"HDR2", u"NEWHEADER", u"v2\\a.txt", u"", u"v2\\b.dat", u"", u"v2\\c.txt", u""};
  ScriptPayloadFileTable table{tableEntries};
  test_support::SnapshotScope scope;
  WindowsNativeLogFiles files;
  const ScriptImage image = ImageOf({{u"Set Variable", {}}});
  int sessions = 0;
  int plannedActions = 0;
};

// Each kind of fault at every point in turn, with payload files copied or
// hard-linked from the payload folder (on the same volume here).
class RollbackFaultKindTest : public RollbackFaultTest,
                              public ::testing::WithParamInterface<std::tuple<FaultKind, bool>> {
 protected:
  void SetUp() override {
    RollbackFaultTest::SetUp();
    SetVariable(u"NATIVE_HARDLINK", HardLinks() ? u"TRUE" : u"FALSE", u"Test");
  }
  FaultKind Kind() const { return std::get<0>(GetParam()); }
  bool HardLinks() const { return std::get<1>(GetParam()); }
  // The failure points a release has at least, which proves that the faults
  // reached every action and every payload file: an end for each action and
  // each file; a progress report for each; an undo element for each action
  // but "Install Files", which logs one for each of its three files.
  int LeastFailurePoints() const { return plannedActions + (Kind() == FaultKind::UndoLog ? 2 : 3); }
};

TEST_P(RollbackFaultKindTest, AFreshInstallFailingAtAnyPointLeavesTheMachineAsItWas) {
  const MachineSnapshot before = MachineSnapshot::Capture(scope);
  EXPECT_GE(FailAtEveryPoint(1, Kind(), before), LeastFailurePoints());
  ExpectReleaseInstalled(1);
}

TEST_P(RollbackFaultKindTest, AnUpdateFailingAtAnyPointLeavesTheInstalledProductAsItWas) {
  ASSERT_EQ(ApplyRelease(1, FaultKind::None, 0).result, u"COMPLETE");
  const MachineSnapshot installed = MachineSnapshot::Capture(scope);
  EXPECT_GE(FailAtEveryPoint(2, Kind(), installed), LeastFailurePoints());
  ExpectReleaseInstalled(2);
}

std::string FaultName(const ::testing::TestParamInfo<std::tuple<FaultKind, bool>>& info) {
  const std::string copying = std::get<1>(info.param) ? "HardLinked" : "Copied";
  switch (std::get<0>(info.param)) {
    case FaultKind::Abort: return "ErrorPolicyAborts" + copying;
    case FaultKind::Cancel: return "UserCancels" + copying;
    case FaultKind::UndoLog: return "UndoLogCannotBeWritten" + copying;
    case FaultKind::None: break;
  }
  return "None" + copying;
}

INSTANTIATE_TEST_SUITE_P(Faults, RollbackFaultKindTest,
                         ::testing::Combine(::testing::Values(FaultKind::Abort, FaultKind::Cancel, FaultKind::UndoLog),
                                            ::testing::Bool()),
                         FaultName);

}  // namespace
}  // namespace quorvex::testing
