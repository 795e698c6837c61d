/*
 * Runs Check Computer. It splits a "computer|seconds" parameter and starts a worker thread that
 * tries one WMI connection to the computer's root\CIMV2 namespace. It then waits for that worker
 * while the engine is marked busy. The wait ends when the worker finishes, when ZARP_IsCancelled
 * is true, or when the optional deadline passes. An abandoned worker keeps running on its own and
 * counts as not connected, and the result goes as a boolean text into the declared output
 * variable.
 */
#include "commands/check_computer_command.h"

#include <windows.h>
#include <wbemidl.h>

#include <chrono>
#include <optional>

#include "commands/command_conventions.h"
#include "engine/busy_scope.h"
#include "engine/engine_error.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/workers/worker_wait.h"
#include "platform/com_scope.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// TRDPThread: one WMI connection attempt on its own thread, with its own COM.
class TRDPThread final : public WorkerThread {
 public:
  explicit TRDPThread(Text computer) : computer_(std::move(computer)) {}
  // Read once the worker is done.
  bool Connected() const { return connected_; }

 protected:
  void Execute() override {
    // The worker sets up COM for its own thread; when that fails, connected_ stays false.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
    IWbemLocator* locator = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                   reinterpret_cast<void**>(&locator)))) {
      // A computer name "srv1" gives \\srv1\root\CIMV2; an empty one gives the local
      // \\.\root\CIMV2.
      const Text path = u"\\\\" + (computer_.empty() ? Text(u".") : computer_) + u"\\root\\CIMV2";
      BSTR namespacePath = SysAllocString(Wide(path));
      IWbemServices* services = nullptr;
      // WBEM_FLAG_CONNECT_USE_MAX_WAIT bounds how long ConnectServer may block instead of leaving
      // it open-ended.
      const HRESULT result = locator->ConnectServer(namespacePath, nullptr, nullptr, nullptr,
                                                    WBEM_FLAG_CONNECT_USE_MAX_WAIT, nullptr, nullptr, &services);
      SysFreeString(namespacePath);
      // Counts only when the call succeeded and returned a services pointer, which is released at
      // once since only the answer is kept.
      connected_ = SUCCEEDED(result) && services != nullptr;
      if (services != nullptr) services->Release();
      locator->Release();
    }
    CoUninitialize();
  }

 private:
  Text computer_;
  bool connected_ = false;
};

// A computer name with a leading "\\" loses it; the local computer is ".".
Text ComputerName(Text computer) {
  while (!computer.empty() && computer.front() == u'\\') computer.erase(0, 1);
  // "\\srv1" becomes "srv1"; "" or "\\" alone becomes ".".
  return computer.empty() ? Text(u".") : computer;
}

}  // namespace

void RunCheckComputer(CommandContext& context) {
  const Text target = ExpandedParameter(context, 1);
  const Text output = context.Parameter(2);
  DeclareOutput(output);
  // The text before the first '|' names the computer, and the rest is the time-out: "srv1|30"
  // gives srv1 with 30 seconds.
  const size_t bar = target.find(u'|');
  const Text computer = ComputerName(target.substr(0, bar));
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // No bar, a non-number, or a value of 0 or below sets no deadline, so only the worker's end or
  // cancellation ends the wait.
  if (int64_t seconds = 0; bar != Text::npos && ParseInt64(TextView(target).substr(bar + 1), seconds) && seconds > 0) {
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  }

  bool connected = false;
  {
    // The busy scope covers only the wait and ends before the output is written.
    const BusyScope busy(context.engine);
    const auto worker = MakeWorker<TRDPThread>(computer);
    if (!worker->Start()) throw EEngineError("Cannot start the connection check of " + TextToUtf8(computer));
    WorkerWaitOptions options;
    // In silent mode the wait pumps no window messages.
    options.processMessages = !context.engine.silent;
    // Past the time-out, or cancelled: the worker is given up at once and
    // ends on its own.
    options.watchdogInterval = std::chrono::milliseconds::zero();
    // Polled during the wait; the script variable is read afresh each time.
    options.cancelRequested = [&deadline] {
      return IsTrue(GetVariable(u"ZARP_IsCancelled")) ||
             (deadline.has_value() && std::chrono::steady_clock::now() >= *deadline);
    };
    const WorkerWaitResult wait = WaitForWorker(*worker, options);
    // An abandoned wait reports false even if the worker connects later; Connected is read only
    // once Done confirms the worker finished.
    connected = !wait.abandoned && worker->Done() && worker->Connected();
  }
  StoreDeclaredOutput(output, BoolText(connected), OriginOf(context));
}

}  // namespace quorvex
