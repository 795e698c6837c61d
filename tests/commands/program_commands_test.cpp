// "Run Program" with a real child program that echoes what it was given,
// the process commands against real processes, "Terminate Program" against
// real windows, and "Check Service" against the service manager.
#include "commands/program_commands.h"
#include "commands/run_program_as.h"
#include "commands/desktop_user_start_windows.h"
#include "commands/object_security_windows.h"

#include <windows.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>
#include <algorithm>

#include "machine_command_test.h"
#include "commands/windows_command_system.h"
#include "platform/wide_text.h"
#include "windows_test_support.h"

namespace quorvex::testing {
namespace {

using namespace std::chrono_literals;

struct Echo {
  std::string commandLine;
  int showMode = -2;
  std::string folder;
};

// The child's report, once it is there (bounded wait).
std::optional<Echo> ReadEcho(const std::wstring& path) {
  // Polls until the report is there and can be read whole: under Wine the
  // file can be seen a moment before it can be opened.
  const auto end = std::chrono::steady_clock::now() + 30s;
  for (;;) {
    std::ifstream file{std::filesystem::path(path)};
    Echo echo;
    std::string show;
    if (std::getline(file, echo.commandLine) && std::getline(file, show) && std::getline(file, echo.folder) &&
        !show.empty() && (show.front() == '-' || std::isdigit(static_cast<unsigned char>(show.front())))) {
      echo.showMode = std::stoi(show);
      return echo;
    }
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

// A manual-reset event the child waits on with hold=NAME; set when the
// owner goes, so no child outlives its test.
class HoldEvent {
 public:
  explicit HoldEvent(const wchar_t* name) : name_(name), event_(CreateEventW(nullptr, TRUE, FALSE, name)) {}
  ~HoldEvent() { Release(); CloseHandle(event_); }
  void Release() { SetEvent(event_); }
  Text Argument() const { return u"hold=" + FromWide(name_.c_str()); }

 private:
  std::wstring name_;
  HANDLE event_;
};

class ProgramCommands : public MachineCommandTest {
 protected:
  void SetUp() override {
    MachineCommandTest::SetUp();
    // A copy of the child in a folder with spaces in its name.
    std::filesystem::create_directories(folder.Path() + L"\\with space");
    child_ = folder / L"with space\\echo child.exe";
    std::filesystem::copy_file(ECHO_CHILD, child_);
    SetEnvironmentVariableW(L"QUORVEX_ECHO_FILE", echoFile_.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"QUORVEX_ECHO_FILE", nullptr);
    CommandTest::TearDown();
  }

  Text RunChild(TextView hidden, TextView arguments, TextView wait) {
    DeleteFileW(echoFile_.c_str());
    Run(RunRunProgram, u"Run Program", {Child(), hidden, arguments, wait, u"EXITCODE"});
    return Get(u"EXITCODE");
  }
  Text Child() const { return FromWide(child_.c_str()); }
  Text Check(TextView name) {
    Run(RunCheckProcess, u"Check Process", {name, u"RUNNING"});
    return Get(u"RUNNING");
  }

  TemporaryFolder folder{L"QuorvexPrograms"};
  std::wstring child_;
  std::wstring echoFile_ = folder / L"echo.txt";
};

TEST_F(ProgramCommands, RunProgramPassesArgumentsAndShowModeAndReturnsTheExitCode) {
  struct Case {
    Text arguments;
    TextView hidden;
    Text exitCode;
    int showMode;
  };
  const Case cases[] = {
      {u"exit=3", u"FALSE", u"3", SW_SHOW},
      {u"exit=0", u"TRUE", u"0", SW_HIDE},
      {u"\"two words\" plain \"quote \\\"inside\\\" here\" exit=7", u"TRUE", u"7", SW_HIDE},
      {u"exit=-2", u"TRUE", u"-2", SW_HIDE},
      {u"", u"TRUE", u"0", SW_HIDE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.arguments));
    EXPECT_EQ(RunChild(c.hidden, c.arguments, u"TRUE"), c.exitCode);
    const auto echo = ReadEcho(echoFile_);
    ASSERT_TRUE(echo.has_value());
    // The program path quoted, then the arguments exactly as given.
    const std::string quoted = "\"" + TextToUtf8(Child()) + "\"";
    ASSERT_EQ(echo->commandLine.substr(0, quoted.size()), quoted);
    std::string tail = echo->commandLine.substr(quoted.size());
    if (!tail.empty() && tail.front() == ' ') tail.erase(0, 1);
    EXPECT_EQ(tail, TextToUtf8(c.arguments));
    EXPECT_EQ(echo->showMode, c.showMode);
    EXPECT_EQ(echo->folder + "\\", TextToUtf8(FromWide(folder.Path().c_str())) + "\\with space\\")
        << "the program runs in its own folder";
  }
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::wstring(current).find(L"with space"), std::wstring::npos) << "the engine's folder is put back";
}

TEST_F(ProgramCommands, AMissingProgramGivesMinusOne) {
  Run(RunRunProgram, u"Run Program", {folder.PathText() + u"missing.exe", u"TRUE", u"", u"TRUE", u"EXITCODE"});
  EXPECT_EQ(Get(u"EXITCODE"), u"-1");
}

TEST_F(ProgramCommands, WithoutTheWaitARunningProgramGivesStillActive) {
  HoldEvent hold(L"QuorvexTest_RunNoWait");
  EXPECT_EQ(RunChild(u"TRUE", hold.Argument(), u"FALSE"), u"259");
  ASSERT_TRUE(ReadEcho(echoFile_).has_value()) << "the program was started";
  EXPECT_EQ(Check(u"ECHO CHILD.EXE"), u"TRUE") << "the name compares without letter case";
  hold.Release();
}

// Sets ZARP_IsCancelled once the child has started, and wakes the waiting
// thread, as the cancel button of a page would.
class CancelOnceStarted {
 public:
  explicit CancelOnceStarted(std::wstring echoFile) : waiting_(GetCurrentThreadId()) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    thread_ = std::thread([this, echoFile] {
      ReadEcho(echoFile);
      SetVariable(u"ZARP_IsCancelled", u"TRUE", u"Test");
      PostThreadMessageW(waiting_, WM_NULL, 0, 0);
    });
  }
  ~CancelOnceStarted() { thread_.join(); }

 private:
  DWORD waiting_;
  std::thread thread_;
};

TEST_F(ProgramCommands, ACancelDuringTheWaitGivesMinus314) {
  engine.silent = false;
  HoldEvent hold(L"QuorvexTest_RunCancel");
  DeleteFileW(echoFile_.c_str());
  {
    CancelOnceStarted cancel(echoFile_);
    Run(RunRunProgram, u"Run Program", {Child(), u"TRUE", hold.Argument(), u"TRUE", u"EXITCODE"});
  }
  EXPECT_EQ(Get(u"EXITCODE"), u"-314");
  EXPECT_EQ(Get(u"ABORTEDONERROR"), u"TRUE");
  EXPECT_FALSE(engine.busy);
  hold.Release();
}

TEST_F(ProgramCommands, TerminateProcessEndsARunningProgram) {
  HoldEvent hold(L"QuorvexTest_Terminate");
  ASSERT_EQ(RunChild(u"TRUE", hold.Argument(), u"FALSE"), u"259");
  ASSERT_TRUE(ReadEcho(echoFile_).has_value());
  ASSERT_EQ(Check(u"echo child.exe"), u"TRUE");

  Run(RunTerminateProcess, u"Terminate Process", {u"echo child.exe", u"GONE"});
  EXPECT_EQ(Get(u"GONE"), u"TRUE");
  EXPECT_EQ(Check(u"echo child.exe"), u"FALSE");

  Run(RunTerminateProcess, u"Terminate Process", {u"no such program.exe", u"GONE"});
  EXPECT_EQ(Get(u"GONE"), u"TRUE") << "nothing to end";
  EXPECT_EQ(Check(u"no such program.exe"), u"FALSE");
}

// Top-level windows of one class on a thread of their own, counting the
// distinct windows that were asked to close.
class TargetWindows {
 public:
  explicit TargetWindows(int count) {
    thread_ = std::thread([this, count] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = Procedure;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"QuorvexTestCloseTarget";
      RegisterClassW(&windowClass);
      for (int i = 0; i < count; ++i) {
        const std::wstring title = L"Close target " + std::to_wstring(i);
        CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                        windowClass.hInstance, this);
      }
      threadId_ = GetCurrentThreadId();
      ready_ = true;
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    while (!ready_) std::this_thread::sleep_for(1ms);
  }
  ~TargetWindows() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  // The windows closed so far, once the queue has been worked off.
  size_t Closed() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_NULL, 0, 0, SMTO_BLOCK, 5000, nullptr);
    std::lock_guard lock(mutex_);
    return closed_.size();
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<TargetWindows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_CLOSE && self != nullptr) {
      std::lock_guard lock(self->mutex_);
      self->closed_.insert(window);
      return 0;  // kept open: a second close of the same window counts once
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  std::thread thread_;
  std::atomic<bool> ready_{false};
  DWORD threadId_ = 0;
  std::mutex mutex_;
  std::set<HWND> closed_;
};

TEST_F(ProgramCommands, TerminateProgramClosesUpToTenDistinctWindows) {
  struct Case {
    int windows;
    TextView title;
    TextView className;
    size_t closed;
  };
  const Case cases[] = {
      {12, u"", u"QuorvexTestCloseTarget", 10},
      {3, u"", u"CloseTarget", 3},
      {3, u"target 1", u"", 1},
      {3, u"TARGET", u"", 0},  // letter case counts
      {3, u"", u"", 0},        // nothing named: nothing closes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.title) + "/" + TextToUtf8(c.className));
    TargetWindows targets(c.windows);
    Run(RunTerminateProgram, u"Terminate Program", {c.title, c.className});
    // Posted messages are worked off in order: wait for the last.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (targets.Closed() < c.closed && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(targets.Closed(), c.closed);
  }
}

// The environment text is the child's whole environment: the report file
// it names reaches the child, not the one the engine's own names.
TEST_F(ProgramCommands, RunProgramAsStartsWithItsOwnEnvironmentAndShowMode) {
  const std::wstring ownReport = folder / L"own environment.txt";
  SetEnvironmentVariableW(L"QUORVEX_ECHO_FILE", ownReport.c_str());
  const Text environment = u"QUORVEX_ECHO_FILE=" + FromWide(echoFile_.c_str()) + u"\r\nQUORVEX_MARK=given";
  Set(u"LASTERROR", u"");
  Run(RunRunProgramAs, u"Run Program As",
      {Child(), folder.PathText(), u"\"an argument\" exit=4", u"1", u"", u"", u"", u"", u"TRUE", environment});
  const auto echo = ReadEcho(echoFile_);
  ASSERT_TRUE(echo.has_value());
  EXPECT_EQ(echo->commandLine, "\"" + TextToUtf8(Child()) + "\" \"an argument\" exit=4");
  EXPECT_EQ(echo->showMode, SW_HIDE);
  EXPECT_EQ(GetFileAttributesW(ownReport.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Get(u"LASTERROR"), u"");
}

// A logon the system refuses (Wine has none at all) starts nothing and
// leaves the system's message.
TEST_F(ProgramCommands, RunProgramAsWithARefusedLogonLeavesTheSystemsMessage) {
  Set(u"LASTERROR", u"");
  DeleteFileW(echoFile_.c_str());
  Run(RunRunProgramAs, u"Run Program As",
      {Child(), u"", u"exit=4", u"1", u"quorvex-nobody", u"wrong password", u"", u"", u"TRUE", u""});
  EXPECT_NE(Get(u"LASTERROR"), u"");
  // With the wait flag a child that had started would have written its report.
  EXPECT_EQ(GetFileAttributesW(echoFile_.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Under Wine the engine is elevated (high integrity) but no desktop shell
// owns a "Progman" window, so the desktop user's start falls back to the
// normal one: the program runs, with its environment, as the engine's user.
// (On Windows with an elevated setup, the shell's medium level sends it
// through the shell's token instead; see the next tests.)
TEST_F(ProgramCommands, RunProgramAsTheDesktopUserStartsNormallyWhereNoShellCallsForIt) {
  const DesktopUserFacts facts = ReadDesktopUserFacts();
  EXPECT_TRUE(facts.vistaOrLater);
  EXPECT_EQ(facts.engineLevel, std::optional<uint32_t>(kHighIntegrityLevel)) << "Wine runs every program elevated";
  ASSERT_FALSE(LevelsCallForDesktopUserStart(facts)) << "a desktop shell at medium integrity under Wine";

  const Text environment = u"QUORVEX_ECHO_FILE=" + FromWide(echoFile_.c_str());
  Set(u"LASTERROR", u"");
  DeleteFileW(echoFile_.c_str());
  Run(RunRunProgramAs, u"Run Program As",
      {Child(), u"", u"exit=5", u"1", u"$ZARP_UAC$", u"", u"", u"", u"TRUE", environment});
  const auto echo = ReadEcho(echoFile_);
  ASSERT_TRUE(echo.has_value());
  EXPECT_EQ(echo->commandLine, "\"" + TextToUtf8(Child()) + "\" exit=5");
  EXPECT_EQ(echo->showMode, SW_HIDE);
  EXPECT_EQ(Get(u"LASTERROR"), u"");
}

// The start with another process's token: a process that cannot be opened
// gives -7 and starts nothing; a process that can (this one) lends a
// primary copy of its token to the program.
TEST_F(ProgramCommands, AStartWithAProcessesTokenNeedsThatProcess) {
  SetEnvironmentVariableW(L"QUORVEX_ECHO_FILE", echoFile_.c_str());
  std::wstring commandLine = L"\"" + child_ + L"\" exit=6";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  const ProcessStartRequest request{commandLine, CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT, nullptr, startup};

  const TokenStartResult missing = StartWithTokenOfProcess(0x7FFFFFF0, request, -11);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.exitCode, kShellProcessNotOpened);
  EXPECT_NE(missing.error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(missing.process.hProcess, nullptr);

  DeleteFileW(echoFile_.c_str());
  const TokenStartResult own = StartWithTokenOfProcess(GetCurrentProcessId(), request, -11);
  ASSERT_TRUE(own.started) << own.exitCode << " error " << own.error;
  ASSERT_EQ(WaitForSingleObject(own.process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(own.process.hProcess, &code);
  CloseHandle(own.process.hThread);
  CloseHandle(own.process.hProcess);
  EXPECT_EQ(code, 6u);
  const auto echo = ReadEcho(echoFile_);
  ASSERT_TRUE(echo.has_value());
  EXPECT_EQ(echo->commandLine, TextToUtf8(FromWide(commandLine)));
}

// The copy of the shell's token loses the privileges of an administrator's
// token and keeps the others.
TEST(DesktopUserToken, LosesTheAdministratorsPrivileges) {
  HANDLE own = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &own));
  HANDLE copy = nullptr;
  ASSERT_TRUE(DuplicateTokenEx(own, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &copy));
  CloseHandle(own);
  const auto held = [](HANDLE token) {
    std::set<Text> names;
    DWORD size = 0;
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) return names;
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      wchar_t name[128];
      DWORD length = 128;
      LUID luid = privileges->Privileges[i].Luid;
      if (LookupPrivilegeNameW(nullptr, &luid, name, &length)) names.insert(FromWide(name, length));
    }
    return names;
  };
  const std::set<Text> before = held(copy);
  ASSERT_TRUE(before.count(u"SeDebugPrivilege") && before.count(u"SeBackupPrivilege"))
      << "the test's token is an administrator's";

  RemoveDesktopUserPrivileges(copy);
  const std::set<Text> after = held(copy);
  CloseHandle(copy);
  for (const TextView removed : kPrivilegesRemovedForDesktopUser) {
    EXPECT_EQ(after.count(Text(removed)), 0u) << TextToUtf8(removed);
  }
  for (const Text& kept : before) {
    const bool listed = std::find(kPrivilegesRemovedForDesktopUser.begin(), kPrivilegesRemovedForDesktopUser.end(),
                                  TextView(kept)) != kPrivilegesRemovedForDesktopUser.end();
    if (!listed) {
      EXPECT_EQ(after.count(kept), 1u) << TextToUtf8(kept) << " is kept";
    }
  }
}

// Whether a privilege of this process's token is enabled; sets it first
// when asked to.
bool PrivilegeEnabled(const wchar_t* name, std::optional<bool> set = std::nullopt) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  PRIVILEGE_SET query{1, PRIVILEGE_SET_ALL_NECESSARY, {}};
  BOOL enabled = FALSE;
  if (LookupPrivilegeValueW(nullptr, name, &query.Privilege[0].Luid)) {
    if (set.has_value()) {
      TOKEN_PRIVILEGES change{1, {{query.Privilege[0].Luid, *set ? static_cast<DWORD>(SE_PRIVILEGE_ENABLED) : 0u}}};
      AdjustTokenPrivileges(token, FALSE, &change, 0, nullptr, nullptr);
    }
    PrivilegeCheck(token, &query, &enabled);
  }
  CloseHandle(token);
  return enabled != FALSE;
}

// The debug privilege the desktop user's start needs is on only while the
// start runs, and a privilege the system does not know is not "enabled".
TEST(EnabledPrivileges, SayWhetherAllAreOnAndPutTheStateBack) {
  ASSERT_FALSE(PrivilegeEnabled(L"SeDebugPrivilege", false));
  {
    const EnabledPrivileges debug({L"SeDebugPrivilege"});
    EXPECT_TRUE(debug.AllEnabled());
    EXPECT_TRUE(PrivilegeEnabled(L"SeDebugPrivilege"));
  }
  EXPECT_FALSE(PrivilegeEnabled(L"SeDebugPrivilege"));
  {
    const EnabledPrivileges unknown({L"SeDebugPrivilege", L"SeQuorvexNoSuchPrivilege"});
    EXPECT_FALSE(unknown.AllEnabled());
  }
  EXPECT_FALSE(PrivilegeEnabled(L"SeDebugPrivilege"));
}

TEST(EnvironmentBlock, LinesBecomeZeroEndedEntries) {
  EXPECT_EQ(EnvironmentBlock(u""), L"");
  EXPECT_EQ(EnvironmentBlock(u"A=1\r\nB=two"), std::wstring(L"A=1\0B=two\0\0", 11));
  EXPECT_EQ(EnvironmentBlock(u"A=1\r\n"), std::wstring(L"A=1\0\0", 5));
}

TEST_F(ProgramCommands, CheckServiceReadsTheServiceManager) {
  // A service of the system, compared with the manager's answer.
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
  ASSERT_NE(manager, nullptr);
  SC_HANDLE service = OpenServiceW(manager, L"PlugPlay", SERVICE_QUERY_STATUS);
  ASSERT_NE(service, nullptr);
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  ASSERT_TRUE(QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof(status),
                                   &needed));
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  const TextView states[] = {u"", u"STOPPED", u"STARTING", u"STOPPING", u"RUNNING",
                             u"CONTINUE_PENDING", u"PAUSE_PENDING", u"PAUSED"};

  struct Case {
    Text service;
    Text computer;
    TextView state;
  };
  // (Wine's service manager ignores the computer name, so a computer that
  // cannot be reached cannot be shown here.)
  const Case cases[] = {
      {u"PlugPlay", u"", states[status.dwCurrentState]},
      {u"QuorvexNoSuchService", u"", u"NOTINSTALLED"},
  };
  for (const Case& c : cases) {
    Run(RunCheckService, u"Check Service", {c.service, c.computer, u"STATE"});
    EXPECT_EQ(Get(u"STATE"), c.state) << TextToUtf8(c.service) << " on " << TextToUtf8(c.computer);
  }
}

}  // namespace
}  // namespace quorvex::testing
