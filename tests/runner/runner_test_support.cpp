/*
 * Builds the fixtures for the runner tests. MakeScript turns Line values into a CompiledScript
 * with fixed product and publisher data. MakeImage passes that script through WriteCompiledScript
 * and ReadScriptImage, so each run reads its script through the reader. TestCommandTable copies
 * the standard table once, swaps in a test handler for Set Variable and appends Count, Trace and
 * Fail. RunScript clears the variable store, installs the command-line lists, hands the host's run
 * steps to a fresh EngineState and runs. Afterwards it resets the lists but leaves the variables
 * for the test to read.
 */
#include "runner_test_support.h"

#include <cstdio>

#include "bootstrap/command_table.h"
#include "engine/engine_error.h"
#include "engine/script/script_reader.h"
#include "engine/variables.h"

namespace quorvex::testing {
namespace {

// Shorter parameter lists are padded with empty texts up to this count; longer ones are kept as
// they are.
constexpr size_t kWrittenParameters = 10;

// Line keys are GUID-shaped, with the one-based index in the last twelve digits: index 0 gives
// {00000000-0000-0000-0000-000000000001}.
Text LineKey(size_t index) {
  char key[64];
  std::snprintf(key, sizeof key, "{00000000-0000-0000-0000-%012zu}", index + 1);
  return AsciiText(key);
}

// Takes a bare name or a $NAME$ reference. VariableNameOf's result is used when it is non-empty,
// otherwise the text itself, and either is upper-cased.
Text NameOf(TextView text) {
  Text name = VariableNameOf(text);
  return UpperText(name.empty() ? text : TextView(name));
}

void TestSetVariable(CommandContext& context) {
  // RAW in P3 stores P2 unexpanded, so $...$ references are kept literally.
  const Text value = context.Parameter(3) == u"RAW" ? context.Parameter(2) : ExpandVariables(context.Parameter(2));
  SetVariable(NameOf(context.Parameter(1)), value, u"Set Variable Action");
}

void TestCount(CommandContext& context) {
  const Text name = NameOf(context.Parameter(1));
  int32_t value = 0;
  int32_t amount = 0;
  ParseInt32(GetVariable(name), value);
  ParseInt32(ExpandVariables(context.Parameter(2)), amount);
  // Both numbers start at 0, and the sum is formed in int64_t, so adding two int32 values cannot
  // overflow before IntToText.
  SetVariable(name, IntToText(int64_t{value} + amount), u"Count Action");
}

void TestTrace(CommandContext& context) {
  // Each trace ends with ";", which is why the tests expect texts such as "a;b;".
  SetVariable(u"TRACE", GetVariable(u"TRACE") + ExpandVariables(context.Parameter(1)) + u";", u"Trace Action");
}

// The runner reports this exception as a runtime error carrying the expanded message.
void TestFail(CommandContext& context) { throw EEngineError(ExpandVariables(context.Parameter(1))); }

std::vector<CommandRow> BuildTestTable() {
  const CommandTable standard = StandardCommandTable();
  std::vector<CommandRow> rows(standard.begin(), standard.end());
  for (CommandRow& row : rows) {
    // Only Set Variable is replaced; every other standard row keeps its library handler.
    if (row.name == u"Set Variable") row.handler = TestSetVariable;
  }
  for (const auto& [name, handler] : {std::pair<TextView, CommandHandler>{u"Count", TestCount},
                                      {u"Trace", TestTrace},
                                      {u"Fail", TestFail}}) {
    CommandRow row;
    row.name = name;
    row.handler = handler;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

CompiledScript MakeScript(const std::vector<Line>& lines) {
  CompiledScript script;
  script.productCode = u"{12345678-AAAA-BBBB-CCCC-DDDDDDDDDDDD}";
  script.title = u"Demo";
  script.revisionCode = u"{99999999-8888-7777-6666-555555555555}";
  script.publisherBlock = {u"Tellamor", u"", u"", u"", u"", u"1.2.3"};
  for (size_t i = 0; i < lines.size(); ++i) {
    CompiledScriptLine line;
    line.command = lines[i].command;
    line.lineKey = LineKey(i);
    // Every parameter a command reads is written, as the build tool does.
    line.parameters = lines[i].parameters;
    if (line.parameters.size() < kWrittenParameters) line.parameters.resize(kWrittenParameters);
    line.commentedOut = lines[i].commentedOut;
    line.sourceFile = u"C:\\Scripts\\setup.qvs";
    line.sourceLine = static_cast<int64_t>(10 * i);
    line.includeDepth = lines[i].includeDepth;
    line.returnVariable = lines[i].returnVariable;
    script.lines.push_back(std::move(line));
  }
  return script;
}

ScriptImage MakeImage(const CompiledScript& script) { return ReadScriptImage(WriteCompiledScript(script)); }

ScriptImage MakeImage(const std::vector<Line>& lines) { return MakeImage(MakeScript(lines)); }

const std::vector<CommandRow>& TestCommandTable() {
  // The table is built on first use and then shared by every run.
  static const std::vector<CommandRow> table = BuildTestTable();
  return table;
}

TestHost::TestHost() {
  system.executableFile = u"C:\\Media\\setup.exe";
  system.executableFolder = u"C:\\Media\\";
  system.temporaryFolder = u"C:\\Temp\\";
  system.supportFolder = u"C:\\Temp\\qvx1\\";
  system.userName = u"Owner";
  system.userCompany = u"Org";
  system.administrator = true;
  system.silent = true;
}

Text TestHost::FormatDate(const ClockReading& reading) {
  ++dateFormats;
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", reading.day, reading.month, reading.year);
  return AsciiText(text);
}

Text TestHost::FormatTime(const ClockReading& reading) {
  ++timeFormats;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", reading.hour, reading.minute, reading.second);
  return AsciiText(text);
}

RunResult RunScript(const ScriptImage& image, TestHost& host, TCommandLineLists commandLine) {
  ClearAll();
  CommandLineLists() = std::move(commandLine);
  EngineState engine;
  host.ProvideRunSteps(engine);
  ScriptRunner runner(image, TestCommandTable(), host, engine);
  RunResult result;
  // The MSI path given here is what the MSIFILE variable reports.
  result.outcome = runner.Run(u"C:\\Temp\\qvx1\\setup.msi");
  result.state = runner.State();
  // The lists are reset so they do not carry into the next run; the variables stay as the run left
  // them.
  CommandLineLists() = TCommandLineLists{};
  return result;
}

RunResult RunScript(const std::vector<Line>& lines) {
  TestHost host;
  return RunScript(MakeImage(lines), host);
}

}  // namespace quorvex::testing
