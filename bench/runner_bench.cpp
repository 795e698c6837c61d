// The runner's speed on a long loop of While, Mathematics, If and Set
// Variable with the command library's own handlers: lines per second, the
// share of the per-line prologue, and as the baseline the same handler work
// called directly, without the runner, in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "bench_harness.h"
#include "bootstrap/command_table.h"
#include "commands/mathematics_command.h"
#include "commands/variable_commands.h"
#include "engine/conditions.h"
#include "engine/runner.h"
#include "engine/script/script_reader.h"
#include "engine/script/script_writer.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

using Clock = std::chrono::steady_clock;

// The clock as the Windows engine reads it (tick count and local time), or
// the standard library's elsewhere.
class BenchHost : public RunnerHost {
 public:
#ifdef _WIN32
  // A 64-bit millisecond count since the system started, so it does not wrap after about 49.7 days
  // the way the 32-bit GetTickCount does.
  uint64_t TickCount() override { return GetTickCount64(); }
  ClockReading Now() override {
    SYSTEMTIME local;
    GetLocalTime(&local);
    return ClockReading{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
  }
#else
  // These are milliseconds since the steady clock's epoch, which the standard leaves unspecified,
  // so only differences between two readings mean anything.
  uint64_t TickCount() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
  }
  ClockReading Now() override {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // tm_year counts from 1900 and tm_mon from zero, so both are shifted to match the calendar
    // fields that SYSTEMTIME gives on Windows; for example, tm_mon 0 becomes month 1.
    return ClockReading{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                        local->tm_hour,        local->tm_min,     local->tm_sec};
  }
#endif
  // The fields are joined with dots in day, month, year order.
  Text FormatDate(const ClockReading& clock) override {
    return IntToText(clock.day) + u"." + IntToText(clock.month) + u"." + IntToText(clock.year);
  }
  Text FormatTime(const ClockReading& clock) override {
    return IntToText(clock.hour) + u":" + IntToText(clock.minute) + u":" + IntToText(clock.second);
  }
  // No window or message loop exists in this benchmark, so pumping does nothing and adds no cost
  // to a line.
  void PumpMessages() override {}
  // These values are fixed, so the run does not depend on the machine or folder the benchmark
  // starts from.
  SystemValues ReadSystemValues() override {
    SystemValues values;
    values.executableFile = u"C:\\Media\\setup.exe";
    values.executableFolder = u"C:\\Media\\";
    values.silent = true;
    return values;
  }
  // The message goes to standard output, where it appears next to the benchmark's figures.
  void ShowRuntimeError(TextView message) override {
    std::printf("runtime error: %s\n", TextToUtf8(message).c_str());
  }
  // Both logging calls are dropped, so the timings leave out any log writing.
  void SetLogPath(TextView) override {}
  void WriteLogLine(TextView) override {}
};

CompiledScriptLine ScriptLine(size_t index, Text command, std::vector<Text> parameters) {
  CompiledScriptLine line;
  line.command = std::move(command);
  char key[64];
  std::snprintf(key, sizeof key, "{00000000-0000-0000-0000-%012zu}", index + 1);
  line.lineKey = AsciiText(key);
  // The parameter list is padded to eight entries with empty texts, so every line carries the same
  // count however many were given.
  parameters.resize(8);
  line.parameters = std::move(parameters);
  line.sourceFile = u"bench.qvs";
  line.sourceLine = static_cast<int64_t>(index);
  return line;
}

// Six lines run per pass: While, Mathematics, If, Set Variable, End, Wend.
ScriptImage LoopScript(int64_t iterations) {
  CompiledScript script;
  script.title = u"Bench";
  const std::vector<std::pair<Text, std::vector<Text>>> lines = {
      {u"Set Variable", {u"N", u"0"}},
      {u"While", {u"N", u"0", IntToText(iterations), u"TRUE"}},
      {u"Mathematics", {u"$N$", u"1", u"0", u"N"}},
      {u"If", {u"N", u"2", u"0"}},
      {u"Set Variable", {u"LAST", u"$N$"}},
      {u"End", {}},
      {u"Wend", {}},
      {u"Set Variable", {u"DONE", u"TRUE"}},
  };
  for (size_t i = 0; i < lines.size(); ++i) script.lines.push_back(ScriptLine(i, lines[i].first, lines[i].second));
  // The script is written out and read back, so the runner works on an image built by the real
  // reader.
  return ReadScriptImage(WriteCompiledScript(script));
}

// Starts from the standard table and swaps in the command library's handlers for Set Variable and
// Mathematics, matched by exact name; every other row keeps its standard handler.
std::vector<CommandRow> BenchTable() {
  const CommandTable standard = StandardCommandTable();
  // This is a copy, so the standard table itself is left as it was.
  std::vector<CommandRow> rows(standard.begin(), standard.end());
  for (CommandRow& row : rows) {
    if (row.name == u"Set Variable") row.handler = RunSetVariable;
    if (row.name == u"Mathematics") row.handler = RunMathematics;
  }
  return rows;
}

// The handlers' own work for one pass, without fetch, prologue or dispatch.
double DirectNanosecondsPerPass(const ScriptImage& image, EngineState& engine, int64_t passes) {
  // main's run left N at the end value, so N is set back to 0, the value it had before the
  // script's loop, and the While check can succeed again.
  SetVariable(u"N", u"0", u"Bench");
  // The contexts are built once, outside the timed loop, so only the condition and handler calls
  // are timed.
  auto context = [&](size_t line) {
    return CommandContext{image, line, image.Commands[line], image.LineKeys[line], engine};
  };
  CommandContext whileLine = context(1), mathematics = context(2), ifLine = context(3), setLine = context(4);
  const auto start = Clock::now();
  for (int64_t pass = 0; pass < passes; ++pass) {
    if (!EvaluateCondition(whileLine)) break;
    RunMathematics(mathematics);
    if (EvaluateCondition(ifLine)) RunSetVariable(setLine);
  }
  // Total elapsed time divided by passes; for example, 200,000 passes in 0.1 s give 500 ns per
  // pass.
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(passes);
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) {
  using namespace quorvex;
  // The first argument is the pass count, with one million by default; std::atoll gives 0 for text
  // that is not a number.
  const int64_t iterations = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const ScriptImage image = LoopScript(iterations);
  const std::vector<CommandRow> table = BenchTable();
  BenchHost host;
  EngineState engine;
  ScriptRunner runner(image, table, host, engine);

  const auto start = Clock::now();
  const RunOutcome outcome = runner.Run(u"C:\\Temp\\setup.msi");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // LAST equal to the pass count shows that the last pass reached Set Variable, and DONE shows
  // that the line after Wend ran.
  if (outcome.end != RunEnd::Completed || GetVariable(u"LAST") != IntToText(iterations) ||
      GetVariable(u"DONE") != u"TRUE") {
    std::printf("the loop did not run to its end (LAST=%s)\n", TextToUtf8(GetVariable(u"LAST")).c_str());
    return 1;
  }
  // Lines run: the first Set Variable, six per pass, the last While and the
  // closing Set Variable.
  const double lines = 1.0 + 6.0 * static_cast<double>(iterations) + 2.0;
  // For example, one million passes give 6,000,003 lines; if they take 1.5 s, that is about 250 ns
  // per line.
  const double nanosecondsPerLine = seconds * 1e9 / lines;

  // The prologue is timed on its own after the run, against the runner's state as the loop left
  // it.
  const bench::Figure prologue = bench::Measure([&] { runner.RunLinePrologue(); });
  Text value;
  const bench::Figure variableRead = bench::Measure([&] {
    // The value found is handed to KeepAlive, so the look-up cannot be dropped as unused.
    Variables().TryGetItem(u"OVERRIDECACHE", value);
    bench::KeepAlive(value);
  });
  const bench::Figure tick = bench::Measure([&] { bench::KeepAlive(host.TickCount()); });
  // The direct baseline runs at most 200,000 passes: 1,000,000 iterations give 200,000 passes,
  // while 50,000 give 50,000.
  const double directPerPass = DirectNanosecondsPerPass(image, engine, iterations < 200000 ? iterations : 200000);

  std::printf("loop of %lld passes: %.0f lines in %.2f s\n", static_cast<long long>(iterations), lines, seconds);
  std::printf("%-52s %14.0f lines/s\n", "runner, While/Mathematics/If/Set Variable", lines / seconds);
  std::printf("%-52s %14.1f ns/line\n", "runner, per line", nanosecondsPerLine);
  std::printf("%-52s %14.1f ns/line   share %.0f%%\n", "per-line prologue", prologue.nanosecondsPerOperation,
              100.0 * prologue.nanosecondsPerOperation / nanosecondsPerLine);
  std::printf("%-52s %14.1f ns/op\n", "  of it: one variable read", variableRead.nanosecondsPerOperation);
  std::printf("%-52s %14.1f ns/op\n", "  of it: the host's tick count", tick.nanosecondsPerOperation);
  // A direct pass makes four calls but stands for six script lines, so it is divided by six to
  // compare per line; at 250 ns per line against 40 ns, the ratio prints as 6.25x.
  std::printf("%-52s %14.1f ns/line   runner is %.2fx the handlers' own work\n",
              "baseline: handlers called directly", directPerPass / 6.0, nanosecondsPerLine / (directPerPass / 6.0));
  return 0;
}
