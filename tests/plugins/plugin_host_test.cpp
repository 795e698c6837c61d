// The plug-in host against real plug-in libraries under the system's loader:
// entries, the length protocol, failures, crashes, progress, message
// processing and cancellation.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/engine_error.h"
#include "engine/plugin/plugin_host.h"
#include "engine/variables.h"
#include "platform/wide_text.h"
#include "plugin_test_support.h"
#include "quorvex_plugin.h"

namespace quorvex {
namespace {

using testing::CallOf;
using testing::LibraryBesideTests;
using testing::ScriptVariables;
using testing::TestWindow;
using std::chrono::milliseconds;

// Both libraries are named without a folder. CallOf turns them into full paths beside the test
// executable, because the host refuses a bare name (see the "not a full path" case below).
constexpr TextView kBehaviour = u"behaviour_plugin.dll";
constexpr TextView kAnsiOnly = u"ansi_plugin.dll";

bool ContainsText(TextView text, TextView part) { return text.find(part) != TextView::npos; }

// Every test starts and ends with an empty variable store. ZARP_IsCancelled is set to FALSE so the
// engine's own cancel probe, which reads that variable, starts out not cancelled.
class PluginHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearAll();
    SetVariable(u"ZARP_IsCancelled", u"FALSE", u"Test");
  }
  void TearDown() override { ClearAll(); }
};

TEST_F(PluginHostTest, WideEntryIsPreferredAndGetsEveryVariableAndTheWindow) {
  TestWindow window;
  // The input mixes blanks, a comma, quotes, letters outside Latin and a $NEWLINE$ reference. An
  // exact echo therefore covers comma-text quoting, the wide conversion and the literal reference
  // text in one round trip.
  const Text awkward = u"a b,\"c\" Gr\u00FC\u00DFe \u4E2D\u6587 $NEWLINE$";
  SetVariable(u"INPUT", awkward, u"Test");
  SetVariable(u"UNTOUCHED", u"kept", u"Test");
  PluginCall call = CallOf(kBehaviour, u"echo");
  call.window = window.Handle();

  const PluginCallResult result = CallPlugin(call);

  ASSERT_EQ(result.status, PluginCallStatus::Completed) << TextToUtf8(result.message);
  // behaviour_plugin exports both entries, and its ANSI entry would answer ENTRY A. So wideEntry
  // together with ENTRY W shows RunTimeExecuteW was chosen.
  EXPECT_TRUE(result.wideEntry);
  EXPECT_EQ(GetVariable(u"ENTRY"), u"W");
  EXPECT_EQ(GetVariable(u"OUTPUT"), awkward);
  // The plug-in prints the handle's value as an unsigned integer, so the expected text formats the
  // same handle the same way.
  EXPECT_EQ(GetVariable(u"WINDOW"), IntToText(static_cast<int64_t>(reinterpret_cast<uintptr_t>(window.Handle()))));
  // Only the names listed in the answer are written. A variable the plug-in does not mention keeps
  // its value.
  EXPECT_EQ(GetVariable(u"UNTOUCHED"), u"kept");
}

// Whether every character of text survives the ANSI code page.
bool FitsAnsiCodePage(const Text& text) {
  BOOL usedDefault = FALSE;
  // With no output buffer the call only measures. usedDefault turns TRUE when some character has
  // no mapping, and WC_NO_BEST_FIT_CHARS stops a look-alike substitute from counting as a fit.
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Wide(text), static_cast<int>(text.size()), nullptr, 0,
                      nullptr, &usedDefault);
  return !usedDefault;
}

TEST_F(PluginHostTest, AnsiEntryCarriesTextThroughTheCodePage) {
  const Text western = u"Gr\u00FC\u00DFe, \"Stra\u00DFe\" 1";
  // The ANSI entry can only carry what the machine's code page holds, so the test is skipped, not
  // failed, where these letters are missing.
  if (!FitsAnsiCodePage(western)) GTEST_SKIP() << "ANSI code page " << GetACP() << " lacks these letters";
  SetVariable(u"INPUT", western, u"Test");

  const PluginCallResult result = CallPlugin(CallOf(kAnsiOnly, u"Schritt \u00FC"));

  ASSERT_EQ(result.status, PluginCallStatus::Completed) << TextToUtf8(result.message);
  EXPECT_FALSE(result.wideEntry);
  EXPECT_EQ(GetVariable(u"OUTPUT"), western);
  EXPECT_EQ(GetVariable(u"PARAMETER"), u"Schritt \u00FC");
  // ansi_plugin reports progress once, at 10, with the parameter as its text. That report lands in
  // the reserved progress variables.
  EXPECT_EQ(GetVariable(u"ZARP_thProgressText"), u"Schritt \u00FC");
  EXPECT_EQ(GetVariable(u"ZARP_thProgress"), u"10");
}

TEST_F(PluginHostTest, AnsiEntryGetsTheDefaultCharacterForWhatTheCodePageLacks) {
  const Text chinese = u"\u4E2D";
  // This is the inverse check: the default character can only be observed on a code page that
  // lacks this character.
  if (FitsAnsiCodePage(chinese)) GTEST_SKIP() << "ANSI code page " << GetACP() << " has this character";
  SetVariable(u"INPUT", u"x" + chinese + u"y", u"Test");

  ASSERT_EQ(CallPlugin(CallOf(kAnsiOnly, u"")).status, PluginCallStatus::Completed);
  // The character with no mapping comes back as '?', while its neighbours x and y pass unchanged.
  EXPECT_EQ(GetVariable(u"OUTPUT"), u"x?y");
}

// One row of the length-protocol table: the plug-in behaviour named by the parameter, the status
// the host must report, and the code it must pass on.
struct ProtocolCase {
  const char* behaviour;
  PluginCallStatus status;
  int64_t code;
};

class LengthProtocol : public PluginHostTest, public ::testing::WithParamInterface<ProtocolCase> {};

// For every outcome other than a non-empty answer, ScriptVariables (all names except ZARP_ ones)
// must equal the snapshot. OUTPUT therefore keeps "before".
TEST_P(LengthProtocol, AnythingButAnAnswerLeavesTheVariablesAsTheyWere) {
  SetVariable(u"INPUT", u"in", u"Test");
  SetVariable(u"OUTPUT", u"before", u"Test");
  const auto before = ScriptVariables();

  const PluginCallResult result = CallPlugin(CallOf(kBehaviour, AsciiText(GetParam().behaviour)));

  EXPECT_EQ(result.status, GetParam().status) << TextToUtf8(result.message);
  EXPECT_EQ(result.code, GetParam().code);
  EXPECT_EQ(ScriptVariables(), before);
  // Every status other than Completed must name the library's full path in its message.
  if (result.status != PluginCallStatus::Completed) {
    EXPECT_TRUE(ContainsText(result.message, LibraryBesideTests(kBehaviour))) << TextToUtf8(result.message);
  }
}

// "empty" completes with code 0 and stores nothing. "fail" and "fail-second" pass on the plug-in's
// own -7 and -3 from the first and second call. "overrun" and "overclaim" both break the answer.
// "crash" reports the exception code of its null write.
INSTANTIATE_TEST_SUITE_P(
    Answers, LengthProtocol,
    ::testing::Values(ProtocolCase{"empty", PluginCallStatus::Completed, 0},
                      ProtocolCase{"fail", PluginCallStatus::Failed, -7},
                      ProtocolCase{"fail-second", PluginCallStatus::Failed, -3},
                      ProtocolCase{"overrun", PluginCallStatus::BrokenAnswer, 0},
                      ProtocolCase{"overclaim", PluginCallStatus::BrokenAnswer, 0},
                      ProtocolCase{"crash", PluginCallStatus::Crashed, static_cast<int64_t>(0xC0000005)}),
    [](const ::testing::TestParamInfo<ProtocolCase>& info) {
      // Test parameter names may hold only letters, digits and underscores, so the dash is
      // dropped: "fail-second" becomes "failsecond".
      std::string name = info.param.behaviour;
      std::erase(name, '-');
      return name;
    });

// Both a null write and an escaping C++ exception must end as Crashed. The same library must then
// answer "echo" at once, so a fault ends only that one call.
TEST_F(PluginHostTest, CrashedPluginEndsOnlyItsCallAndTheLibraryWorksAgain) {
  for (const char16_t* fault : {u"crash", u"throw"}) {
    SCOPED_TRACE(TextToUtf8(fault));
    SetVariable(u"INPUT", u"again", u"Test");
    const PluginCallResult crashed = CallPlugin(CallOf(kBehaviour, fault));
    EXPECT_EQ(crashed.status, PluginCallStatus::Crashed);
    EXPECT_TRUE(ContainsText(crashed.message, u"crashed with exception 0x")) << TextToUtf8(crashed.message);
    // The fault came during the first call, so no answer was stored.
    EXPECT_FALSE(VariableExists(u"OUTPUT"));

    EXPECT_EQ(CallPlugin(CallOf(kBehaviour, u"echo")).status, PluginCallStatus::Completed);
    EXPECT_EQ(GetVariable(u"OUTPUT"), u"again");
    // Removing OUTPUT lets the next pass check again that the fault stored nothing.
    DeleteVariable(u"OUTPUT");
  }
}

// Three libraries that cannot serve: a file that does not exist, a bare name with no folder, and a
// library that has neither entry. Each message must carry the path or the reason.
TEST_F(PluginHostTest, LibrariesThatCannotServeAreReportedByName) {
  const Text missing = LibraryBesideTests(u"missing_plugin.dll");
  const Text noEntry = LibraryBesideTests(u"no_entry_plugin.dll");
  struct Case {
    Text path;
    PluginCallStatus status;
    Text messagePart;
  } cases[] = {
      {missing, PluginCallStatus::LoadFailed, missing},
      {Text(kBehaviour), PluginCallStatus::LoadFailed, u"not a full path"},
      {noEntry, PluginCallStatus::EntryMissing, u"RunTimeExecuteW or RunTimeExecute: " + noEntry},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(TextToUtf8(test.path));
    // CallOf needs a file name, but its path is replaced at once with the case's own path.
    PluginCall call = CallOf(u"", u"echo");
    call.libraryPath = test.path;
    const PluginCallResult result = CallPlugin(call);
    EXPECT_EQ(result.status, test.status);
    EXPECT_TRUE(ContainsText(result.message, test.messagePart)) << TextToUtf8(result.message);
  }
}

TEST_F(PluginHostTest, ProgressReachesTheReservedVariables) {
  // A stale text is set first, to show that the report with text replaces it.
  SetVariable(u"ZARP_thProgressText", u"left over", u"Test");

  ASSERT_EQ(CallPlugin(CallOf(kBehaviour, u"progress")).status, PluginCallStatus::Completed);

  EXPECT_EQ(GetVariable(u"ZARP_thProgress"), u"40");
  EXPECT_EQ(GetVariable(u"ZARP_thMin"), u"0");
  EXPECT_EQ(GetVariable(u"ZARP_thMax"), u"100");
  // The later report without text kept the text of the earlier one.
  EXPECT_EQ(GetVariable(u"ZARP_thProgressText"), u"Copying files");
  // The tick depends on the clock, so only its form, an integer text, is checked.
  EXPECT_TRUE(IsIntegerText(GetVariable(u"ZARP_LastDelegateTick")));
  // No cancel was pending, so the callback gave the plug-in QVX_PROGRESS_CONTINUE.
  EXPECT_EQ(GetVariable(u"PROGRESS_ANSWER"), IntToText(QVX_PROGRESS_CONTINUE));
}

// The plug-in sends TestWindow's ping to a window owned by this thread, with a 2000 ms timeout.
// Only a wait that dispatches messages lets the window procedure reply 4242. A silent wait leaves
// the send to time out, and reply stays 0.
TEST_F(PluginHostTest, InteractiveWaitAnswersThePluginsMessagesSilentWaitDoesNot) {
  TestWindow window;
  for (bool interactive : {true, false}) {
    SCOPED_TRACE(interactive ? "interactive" : "silent");
    PluginCall call = CallOf(kBehaviour, u"send");
    call.window = window.Handle();
    call.processMessages = interactive;
    ASSERT_EQ(CallPlugin(call).status, PluginCallStatus::Completed);
    EXPECT_EQ(GetVariable(u"SENT"), interactive ? IntToText(TestWindow::kPingReply) : u"0");
  }
}

TEST_F(PluginHostTest, CancelConfirmedOnAPageStopsACooperatingPlugin) {
  TestWindow window;
  // After 100 ms the window's timer sets ZARP_IsCancelled to TRUE. The plug-in polls its progress
  // callback until it hears QVX_PROGRESS_STOP, and then returns QVX_PLUGIN_CANCELLED.
  window.CancelAfter(100);
  SetVariable(u"OUTPUT", u"before", u"Test");
  PluginCall call = CallOf(kBehaviour, u"wait-cancel");
  call.isCancelled = nullptr;  // the engine's own probe: ZARP_IsCancelled
  // A 20 s watchdog lies far beyond the 10 s bound checked below, so only the cancel can end this
  // call in time.
  call.watchdogInterval = milliseconds(20000);

  const auto start = std::chrono::steady_clock::now();
  const PluginCallResult result = CallPlugin(call);

  EXPECT_EQ(result.status, PluginCallStatus::Cancelled) << TextToUtf8(result.message);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(10000));
  // A cancelled call stores nothing, so OUTPUT keeps its earlier value.
  EXPECT_EQ(GetVariable(u"OUTPUT"), u"before");
}

TEST_F(PluginHostTest, PluginThatIgnoresTheCancelIsAbandonedAndTheEngineGoesOn) {
  struct Case {
    const char16_t* behaviour;
    milliseconds watchdog, limit;
  } cases[] = {
      // Silent: the watchdog finds no report within one interval.
      {u"ignore-cancel", milliseconds(300), milliseconds(60000)},
      // Keeps reporting, so only the limit after the cancel ends the wait.
      {u"chatty", milliseconds(300), milliseconds(1500)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(TextToUtf8(test.behaviour));
    PluginCall call = CallOf(kBehaviour, test.behaviour);
    const auto start = std::chrono::steady_clock::now();
    // The probe reports a cancel 100 ms after start. "ignore-cancel" never reports, so the 300 ms
    // watchdog gives up well before its 60 s limit. "chatty" reports every 20 ms, which keeps the
    // watchdog satisfied, so only its 1500 ms limit after the cancel ends the wait.
    call.isCancelled = [start] { return std::chrono::steady_clock::now() - start > milliseconds(100); };
    call.watchdogInterval = test.watchdog;
    call.cancelLimit = test.limit;

    const PluginCallResult result = CallPlugin(call);
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result.status, PluginCallStatus::Abandoned);
    EXPECT_TRUE(ContainsText(result.message, u"abandoned")) << TextToUtf8(result.message);
    EXPECT_LT(waited, milliseconds(10000));
    // Only chatty's limit is short enough to be what ends the wait, so only there must the wait
    // last at least that long.
    if (test.limit < milliseconds(60000)) {
      EXPECT_GE(waited, test.limit);
    }
  }
  // After two abandoned calls the same library still echoes, so abandoning a call does not block
  // later calls.
  SetVariable(u"INPUT", u"still here", u"Test");
  ASSERT_EQ(CallPlugin(CallOf(kBehaviour, u"echo")).status, PluginCallStatus::Completed);
  EXPECT_EQ(GetVariable(u"OUTPUT"), u"still here");
}

// RunPluginCommand hands a plug-in's own failure back in its outcome. A crash or a load failure is
// raised as an EEngineError naming the library. Either way engine.busy is cleared when the command
// returns.
TEST_F(PluginHostTest, CommandRaisesLoadAndCrashErrorsButNotAPluginsOwnFailure) {
  EngineState engine;
  bool busyDuringCall = false;
  PluginCall call = CallOf(kBehaviour, u"fail");
  // The probe runs while the call is in progress, so it records whether engine.busy was set at
  // that time.
  call.isCancelled = [&] {
    busyDuringCall = busyDuringCall || engine.busy;
    return false;
  };
  call.processMessages = false;  // the engine's silent flag decides
  const PluginCommandOutcome failed = RunPluginCommand(engine, call);
  EXPECT_EQ(failed.call.status, PluginCallStatus::Failed);
  EXPECT_FALSE(engine.busy);

  call.parameter = u"ignore-cancel";
  // This probe records busy and also answers "cancelled" as soon as busy is seen. The
  // ignore-cancel call is then abandoned after the 200 ms watchdog instead of hanging.
  call.isCancelled = [&] { return busyDuringCall = busyDuringCall || engine.busy; };
  call.watchdogInterval = milliseconds(200);
  RunPluginCommand(engine, call);
  EXPECT_TRUE(busyDuringCall);

  // CallOf makes both paths full, so the second case is a file that does not exist beside the
  // tests. Each error message must contain that full path.
  for (const PluginCall& broken : {CallOf(kBehaviour, u"crash"), CallOf(u"missing_plugin.dll", u"echo")}) {
    SCOPED_TRACE(TextToUtf8(broken.libraryPath));
    try {
      RunPluginCommand(engine, broken);
      ADD_FAILURE() << "no error raised";
    } catch (const EEngineError& error) {
      EXPECT_TRUE(ContainsText(error.Message(), broken.libraryPath)) << error.what();
    }
    EXPECT_FALSE(engine.busy);
  }
}

// One row of the cancel rules: the incoming ZARP_IsCancelled, ABORTONERROR and ABORTEDONERROR, the
// silent flag, what ApplyPluginCancelRules must answer, and what it must leave in ABORTEDONERROR.
struct CancelRulesCase {
  const char16_t* isCancelled;
  const char16_t* abortOnError;
  const char16_t* abortedOnError;
  bool silent;
  bool showMessage;
  bool endScript;
  const char16_t* abortedOnErrorAfter;
};

class CancelRules : public PluginHostTest, public ::testing::WithParamInterface<CancelRulesCase> {};

TEST_P(CancelRules, FollowTheWaitingCommandRules) {
  const CancelRulesCase& rules = GetParam();
  SetVariable(u"ZARP_IsCancelled", rules.isCancelled, u"Test");
  SetVariable(u"ABORTONERROR", rules.abortOnError, u"Test");
  SetVariable(u"ABORTEDONERROR", rules.abortedOnError, u"Test");

  const PluginCancelFollowUp followUp = ApplyPluginCancelRules(rules.silent);

  EXPECT_EQ(followUp.showCancelledMessage, rules.showMessage);
  EXPECT_EQ(followUp.endScript, rules.endScript);
  EXPECT_EQ(GetVariable(u"ABORTEDONERROR"), rules.abortedOnErrorAfter);
}

// The rows are as follows. With no cancel nothing happens. A cancel, matched without regard to
// case ("true"), shows the message and sets ABORTEDONERROR. ABORTONERROR -1 also ends the script
// and leaves ABORTEDONERROR FALSE. An ABORTEDONERROR already TRUE suppresses the message. A silent
// run shows no message but still sets ABORTEDONERROR.
INSTANTIATE_TEST_SUITE_P(
    Cases, CancelRules,
    ::testing::Values(CancelRulesCase{u"FALSE", u"TRUE", u"FALSE", false, false, false, u"FALSE"},
                      CancelRulesCase{u"true", u"FALSE", u"FALSE", false, true, false, u"TRUE"},
                      CancelRulesCase{u"TRUE", u"-1", u"FALSE", false, true, true, u"FALSE"},
                      CancelRulesCase{u"TRUE", u"FALSE", u"TRUE", false, false, false, u"TRUE"},
                      CancelRulesCase{u"TRUE", u"FALSE", u"FALSE", true, false, false, u"TRUE"}));

}  // namespace
}  // namespace quorvex
