// The service executors against Wine's real service manager, with a tiny
// service program built in the tree: the whole life of a service (install,
// start, query, configure, failure actions, stop, delete), a rollback after
// each step leaving the service database as it was, the undo element of a
// created service logged only once the service exists, and a service whose
// start stalls reported through the error processor.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "commands/program_commands.h"
#include "executor_machine_support.h"
#include "native/executor_retry.h"
#include "native/executor_services_windows.h"
#include "native/payload_files.h"
#include "tests/commands/command_test_support.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/temporary_folder.h"

namespace quorvex::testing {
namespace {

constexpr wchar_t kService[] = L"QuorvexTestService";
constexpr TextView kServiceText = u"QuorvexTestService";
constexpr wchar_t kServiceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\QuorvexTestService";

class TestFileTable : public PayloadFileTable {
 public:
  explicit TestFileTable(std::vector<Text> entries) : entries_(std::move(entries)) {}
  const std::vector<Text>& Entries() const override { return entries_; }

 private:
  std::vector<Text> entries_;
};

// The service as the service manager describes it; "" when there is none.
std::string ServiceDescription() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (manager == nullptr) return "no service manager";
  SC_HANDLE service = OpenServiceW(manager, kService, SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG);
  std::string description;
  if (service != nullptr) {
    SERVICE_STATUS status{};
    QueryServiceStatus(service, &status);
    DWORD needed = 0;
    QueryServiceConfigW(service, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed + 1);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (QueryServiceConfigW(service, config, needed, &needed)) {
      description = "state " + std::to_string(status.dwCurrentState) + ", start " + std::to_string(config->dwStartType) +
                    ", " + TextToUtf8(FromWide(config->lpBinaryPathName));
    }
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return description;
}

// The reset period of the test service's failure actions; 0 when the
// manager gives none.
DWORD FailureResetPeriod() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = OpenServiceW(manager, kService, SERVICE_QUERY_CONFIG);
  BYTE buffer[8192] = {};
  DWORD needed = 0;
  DWORD period = 0;
  if (service != nullptr && QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, buffer, sizeof(buffer), &needed)) {
    period = reinterpret_cast<SERVICE_FAILURE_ACTIONSW*>(buffer)->dwResetPeriod;
  }
  if (service != nullptr) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return period;
}

// The pre-shutdown time-out of the test service; 0 when the manager gives none.
DWORD PreshutdownTimeout() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = OpenServiceW(manager, kService, SERVICE_QUERY_CONFIG);
  SERVICE_PRESHUTDOWN_INFO info{};
  DWORD needed = 0;
  DWORD timeout = 0;
  if (service != nullptr && QueryServiceConfig2W(service, SERVICE_CONFIG_PRESHUTDOWN_INFO, reinterpret_cast<BYTE*>(&info),
                                                 sizeof(info), &needed)) {
    timeout = info.dwPreshutdownTimeout;
  }
  if (service != nullptr) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return timeout;
}

// Stops and deletes the test service whatever state it is in.
void RemoveTestService() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (manager == nullptr) return;
  if (SC_HANDLE service = OpenServiceW(manager, kService, SERVICE_ALL_ACCESS); service != nullptr) {
    SERVICE_STATUS status{};
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    for (int i = 0; i < 100 && QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED; ++i) {
      Sleep(100);
    }
    ::DeleteService(service);
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
}

// A host whose undo log cannot take the element of a created service.
class ServiceElementRefused : public MachineHost {
 public:
  bool LogUndo(UndoAction action) override {
    if (std::holds_alternative<DeleteService>(action)) return false;
    return MachineHost::LogUndo(std::move(action));
  }
};

class ServiceExecutors : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    RemoveTestService();
    std::filesystem::create_directories(source_.Path() + L"\\svc");
    std::filesystem::copy_file(TEST_SERVICE, source_ / L"svc\\quorvex test service.exe");
  }
  void TearDown() override {
    RemoveTestService();
    CommandTest::TearDown();
  }

  void Prepare(MachineHost& host) {
    host.SetSourceFolder(source_.PathText());
    host.SetRevisionCacheFolder(cache_.PathText());
    host.Engine().services.Provide<PayloadFileTable>(&table_);
  }

  Text TargetFolder() const { return target_.PathText() + u"app\\"; }
  Text Program() const { return TargetFolder() + u"quorvex test service.exe"; }

  std::vector<Text> InstallBlock(TextView arguments = u"") const {
    return {u"SVC1", Text(kServiceText), u"Quorvex Test Service", u"Answers the service manager", u"", u"",
            TargetFolder(), u"0", u"FALSE", u"1", u"1", u"", u"", Text(arguments)};
  }
  static std::vector<Text> Control(TextView operation, TextView arguments = u"") {
    return {Text(kServiceText), Text(arguments), Text(operation), u"TRUE", u"0"};
  }

  Text CheckService() {
    Run(RunCheckService, u"Check Service", {kServiceText, u"", u"STATE"});
    return Get(u"STATE");
  }

  test_support::MachineSnapshot Snapshot() const {
    test_support::SnapshotScope scope;
    scope.AddRegistryTree(HKEY_LOCAL_MACHINE, kServiceKey, test_support::RegistryViews::Only64);
    scope.AddFolderTree(target_.Path());
    return test_support::MachineSnapshot::Capture(scope);
  }

  test_support::TemporaryFolder source_{L"QuorvexServiceSource"};
  test_support::TemporaryFolder target_{L"QuorvexServiceTarget"};
  test_support::TemporaryFolder cache_{L"QuorvexServiceCache"};
  TestFileTable table_{{u"SVC1", u"NEWHEADER", u"svc\\quorvex test service.exe", u""}};
};

TEST_F(ServiceExecutors, TheWholeLifeOfAServiceThroughTheEngine) {
  MachineHost host;
  Prepare(host);
  ASSERT_TRUE(host.Run(u"Install Service", InstallBlock(u"--quiet")));
  EXPECT_EQ(ServiceDescription(), "state 1, start 3, \"" + TextToUtf8(Program()) + "\" --quiet")
      << "the program path is quoted: the folder has a blank in it";
  EXPECT_EQ(CheckService(), u"STOPPED");
  ASSERT_FALSE(host.undo.empty());
  EXPECT_TRUE(std::holds_alternative<DeleteService>(host.undo.back().action) ||
              std::holds_alternative<DeleteRegistryValue>(host.undo.back().action));

  ASSERT_TRUE(host.Run(u"Control Service", Control(u"0")));
  EXPECT_EQ(CheckService(), u"RUNNING");

  ASSERT_TRUE(host.Run(u"Configure Service", {Text(kServiceText), u"4", u"0", u"7000", u""}));
  EXPECT_TRUE(host.errorPrompts.empty());
  EXPECT_EQ(PreshutdownTimeout(), 7000u);

  // Failure actions are read back: a manager that accepts them without
  // keeping them (Wine's) is a failure for the error processor, with the
  // service and the actions named.
  host.ScriptErrors({ScriptedError{ErrorAnswer::Continue, {}}});
  ASSERT_TRUE(host.Run(u"Configure Service Failure",
                       {Text(kServiceText), u"", u"", u"86400", u"First,Restart the service,60000"}));
  if (FailureResetPeriod() == 86400u) {
    EXPECT_TRUE(host.errorPrompts.empty()) << "kept, so no failure";
  } else {
    ASSERT_EQ(host.errorPrompts.size(), 1u) << "not kept, and the failure is reported";
    EXPECT_NE(host.errorPrompts[0].message.find(u"QuorvexTestService, First,Restart the service,60000"), Text::npos);
  }

  ASSERT_TRUE(host.Run(u"Control Service", Control(u"1")));
  EXPECT_EQ(CheckService(), u"STOPPED");
  ASSERT_TRUE(host.Run(u"Control Service", Control(u"5")));  // 5 modulo 3: stop and delete
  EXPECT_EQ(CheckService(), u"NOTINSTALLED");

  // Uninstall of objects already gone: every element completes.
  for (const UndoOutcome outcome : host.UndoAll(true)) EXPECT_EQ(outcome, UndoOutcome::Done);
  EXPECT_FALSE(Exists(Program()));
}

TEST_F(ServiceExecutors, ARollbackAfterEachStepLeavesTheServiceDatabaseAsBefore) {
  const std::vector<std::pair<TextView, std::vector<Text>>> steps = {
      {u"Install Service", InstallBlock()},
      {u"Control Service", Control(u"0")},
      {u"Configure Service", {Text(kServiceText), u"4", u"0", u"9000", u""}},
      {u"Control Service", Control(u"1")},
      {u"Control Service", Control(u"0")},
  };
  const test_support::MachineSnapshot before = Snapshot();
  for (size_t done = 1; done <= steps.size(); ++done) {
    SCOPED_TRACE("rolled back after step " + std::to_string(done));
    MachineHost host;
    Prepare(host);
    for (size_t step = 0; step < done; ++step) ASSERT_TRUE(host.Run(steps[step].first, steps[step].second));
    ASSERT_NE(ServiceDescription(), "");
    for (const UndoOutcome outcome : host.UndoAll()) EXPECT_EQ(outcome, UndoOutcome::Done);
    EXPECT_EQ(ServiceDescription(), "");
    EXPECT_TRUE(test_support::SameMachineState(before, Snapshot()));
  }
}

// The undo element stands for a service this action created, and only for
// one: a service of the same name that was there is never deleted by a
// rollback, and a service whose element could not be logged is not kept.
TEST_F(ServiceExecutors, TheCreatedServiceIsLoggedOnlyOnceItExists) {
  // Another product's service of the same name.
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  SC_HANDLE other = CreateServiceW(manager, kService, L"Another product", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                   SERVICE_DISABLED, SERVICE_ERROR_IGNORE, L"C:\\other\\service.exe", nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  CloseServiceHandle(other);
  CloseServiceHandle(manager);
  {
    MachineHost host;
    Prepare(host);
    host.ScriptErrors({ScriptedError{ErrorAnswer::Continue, {}}});
    EXPECT_TRUE(host.Run(u"Install Service", InstallBlock()));
    ASSERT_EQ(host.errorPrompts.size(), 1u);
    EXPECT_EQ(host.errorPrompts[0].code, static_cast<uint32_t>(ERROR_SERVICE_EXISTS));
    for (const UndoElement& element : host.undo) EXPECT_FALSE(std::holds_alternative<DeleteService>(element.action));
    host.UndoAll();
    EXPECT_EQ(ServiceDescription(), "state 1, start 4, C:\\other\\service.exe") << "the other product's service stays";
  }
  RemoveTestService();
  {
    ServiceElementRefused host;
    Prepare(host);
    host.ScriptErrors({ScriptedError{ErrorAnswer::Continue, {}}});
    EXPECT_TRUE(host.Run(u"Install Service", InstallBlock()));
    ASSERT_EQ(host.errorPrompts.size(), 1u);
    EXPECT_EQ(host.errorPrompts[0].code, kUndoLogFailedCode);
    EXPECT_EQ(ServiceDescription(), "") << "a service no rollback could remove is not kept";
  }
}

TEST_F(ServiceExecutors, AStalledStartGoesToTheErrorProcessor) {
  MachineHost host;
  Prepare(host);
  ASSERT_TRUE(host.Run(u"Install Service", InstallBlock()));
  host.ScriptErrors({ScriptedError{ErrorAnswer::Continue, {}}});
  EXPECT_TRUE(host.Run(u"Control Service", Control(u"0", u"stall")));
  ASSERT_EQ(host.errorPrompts.size(), 1u);
  EXPECT_EQ(host.errorPrompts[0].code, static_cast<uint32_t>(ERROR_SERVICE_REQUEST_TIMEOUT));
  EXPECT_NE(host.errorPrompts[0].message.find(u"QuorvexTestService, stall"), Text::npos);
  EXPECT_EQ(CheckService(), u"STARTING");
  // Rollback stops the stalled service before it deletes it.
  for (const UndoOutcome outcome : host.UndoAll()) EXPECT_EQ(outcome, UndoOutcome::Done);
  EXPECT_EQ(ServiceDescription(), "");
}

TEST(ServiceDependencies, ServicesFirstThenGroupsZeroSeparated) {
  struct Case {
    TextView field;
    std::wstring list;
  };
  const Case cases[] = {
      {u"", std::wstring(1, L'\0')},
      {u"RpcSs", std::wstring(L"RpcSs\0\0", 7)},
      {u"+Network[~]Tcpip[~]Afd", std::wstring(L"Tcpip\0Afd\0+Network\0\0", 20)},
      {u"Odd$NULL$Name[~][~]x", std::wstring(L"Odd~Name\0x\0\0", 12)},
  };
  for (const Case& c : cases) EXPECT_EQ(ServiceDependencies(c.field), c.list) << TextToUtf8(c.field);
}

}  // namespace
}  // namespace quorvex::testing
