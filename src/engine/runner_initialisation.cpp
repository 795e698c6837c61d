// The steps before the first script line: compile check, reserved and
// predefined variables, bootstrap, labels, single instance, command headers,
// language and the command-line variables, in this order.
#include "engine/compile_check.h"
#include "engine/runner.h"
#include "engine/runner_services.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

// Exit code carried by the early outcome when the compile check fails; with
// RunEnd::CompileCheckFailed the process ends with it and shows nothing.
constexpr int32_t kExitCompileCheckFailed = 314;
// Origin recorded with each variable this step sets through Initialize, and with LANGUAGE when it
// is emptied.
constexpr TextView kInitialization = u"Initialization";

// Always overwrites, so a value the bootstrap step left is replaced.
void Initialize(TextView name, TextView value) { SetVariable(name, value, kInitialization); }

// Keeps any existing value, so a value set earlier in this initialisation, such as a TITLE from
// the bootstrap step, survives.
void InitializeWhenUndefined(TextView name, TextView value) {
  if (!VariableExists(name)) Initialize(name, value);
}

// Drops one trailing backslash only: "C:\Setup\" gives "C:\Setup", "C:\" gives "C:", and an empty
// folder stays empty.
Text WithoutTrailingBackslash(TextView folder) {
  if (!folder.empty() && folder.back() == u'\\') folder.remove_suffix(1);
  return Text(folder);
}

}  // namespace

// Returns true when the script may start at its first line; on false the run stops now and early
// holds how it ended. The bootstrap runs before the predefined defaults so those that keep
// existing values see its results, and the command line goes last so it overrides everything.
bool ScriptRunner::Initialise(TextView setupDatabasePath, RunOutcome& early) {
  host_.WriteLogLine(u"    <Variables>");
  state_ = RunnerState{};
  if (auto* language = engine_.services.Find<LanguageSteps>()) language->ResetTranslations();
  engine_.bitnessView.mode = BitnessMode::Win32;
  const SystemValues system = host_.ReadSystemValues();
  host_.WriteLogLine(u"    </Variables>");

  host_.WriteLogLine(u"    <CompileScript>");
  // On failure this returns before the closing log tag is written and before any variable is
  // created.
  CompileCheckResult compiled = CompileScript(image_, table_);
  if (!compiled.succeeded) {
    early = RunOutcome{RunEnd::CompileCheckFailed, kExitCompileCheckFailed};
    return false;
  }
  state_.actionStates = std::move(compiled.actionStates);
  host_.WriteLogLine(u"    </CompileScript>");

  ClearAll();
  ComponentSteps* components = engine_.services.Find<ComponentSteps>();
  if (components != nullptr) components->ResetComponents();
  CreateReservedVariables();

  constexpr TextView preInitialization = u"Pre-Initialization";
  // Set before the bootstrap step runs; the first-run bootstrap writes STARTMENU again with the
  // same title.
  SetVariable(u"TARGETDIR", system.defaultTargetFolder, preInitialization);
  SetVariable(u"STARTMENU", image_.Title, preInitialization);
  SetVariable(u"ALLUSERS", BoolText(system.administrator), preInitialization);

  host_.WriteLogLine(u"    <BootStrap>");
  BootStrap();
  host_.WriteLogLine(u"    </BootStrap>");

  FillLabelTable();

  // An undefined SINGLEINSTANCE setting stays "#SINGLEINSTANCE#" after expansion, which is not
  // TRUE, so the mode is off; "true" in any case turns it on.
  singleInstance_ = EqualsIgnoreCase(image_.Settings.ExpandSettings(u"#SINGLEINSTANCE#"), u"TRUE");
  // A refusal ends the run with exit code 0, before the language and command-line steps.
  if (singleInstance_ && !host_.AcquireSingleInstance()) {
    early = RunOutcome{RunEnd::SingleInstanceRefused, 0};
    return false;
  }

  host_.WriteLogLine(u"    <zarp>");
  state_.programCounter = 0;
  if (components != nullptr) components->DefinePredefinedComponent();
  // After the bootstrap, so the variables defined here only when undefined keep what the bootstrap
  // step published.
  SetPredefinedVariables(system, setupDatabasePath);
  if (auto* cache = engine_.services.Find<EngineCacheSteps>()) cache->ApplyPatchSetup();

  // A reboot command leaves a resume value named after the product code.
  const Text productCode = GetVariable(u"PRODUCTCODE");
  // Only a braced code of at least nine characters names an entry: "{ABCDEFGH-...}" deletes the
  // entry ABCDEFGH; a shorter or unbraced code deletes nothing.
  if (productCode.size() >= 9 && productCode[0] == u'{') host_.DeleteResumeEntry(TextView(productCode).substr(1, 8));

  MarkCommandHeaders();

  // Emptied so the per-line prologue sees a change and loads the language once one is chosen or
  // set by the script.
  SetVariable(u"LANGUAGE", u"", kInitialization);
  LanguageSteps* language = engine_.services.Find<LanguageSteps>();
  // Without a language module nothing is asked and the run goes on; a cancel ends the run through
  // ExitScript.
  if (language != nullptr && !language->ChooseLanguage()) {
    early = ExitScript(RunEnd::LanguageCancelled);
    return false;
  }
  // Last, so command-line values override every default and bootstrap value set above.
  InjectCommandLine();
  return true;
}

// The variables workers report through, created directly in the store.
void ScriptRunner::CreateReservedVariables() {
  const Text tick = IntToText(static_cast<int64_t>(host_.TickCount()));
  // Written with SetItem straight into the store, without the origin SetVariable records.
  TVariableManager& store = Variables();
  store.SetItem(u"ZARP_thProgress", u"0");
  store.SetItem(u"ZARP_thMax", u"100");
  store.SetItem(u"ZARP_thMin", u"0");
  store.SetItem(u"ZARP_thProgressText", u"");
  store.SetItem(u"ZARP_thFinished", u"FALSE");
  store.SetItem(u"ZARP_thCancelled", u"FALSE");
  store.SetItem(u"ZARP_IsCancelled", u"FALSE");
  store.SetItem(u"ZARP_LastDelegateTick", tick);
  store.SetItem(u"ZARP_LastActiveTick", tick);
}

// Every "Label" line, commented out or not, in script order; a look-up finds
// the first line of a name.
void ScriptRunner::FillLabelTable() {
  std::vector<Text> names;
  // Cleared so a second initialisation does not append a second copy of every label.
  state_.labelLines.clear();
  for (size_t line = 0; line < image_.LineCount(); ++line) {
    if (lines_[line].scan != BlockRole::Label) continue;
    // The first parameter names the label, upper-cased so look-ups ignore case; names[i] and
    // labelLines[i] describe the same line.
    names.push_back(UpperText(GetParameter(image_, image_.LineKeys[line], 1)));
    state_.labelLines.push_back(line);
  }
  state_.labelNames = HashedTextList(std::move(names));
}

// Every variable is overwritten except NATIVE_ENGINE, OVERRIDECACHE and TITLE, which keep a value
// set before this call.
void ScriptRunner::SetPredefinedVariables(const SystemValues& system, TextView setupDatabasePath) {
  Initialize(u"ZARP_TIMEOUT", u"10");
  Initialize(u"ZARP_COMPRESS_INSTALLER_CACHE", u"FALSE");
  Initialize(u"ZARP_DISABLE_ROLLBACK", u"FALSE");
  Initialize(u"ZARP_DISABLE_VISTA_RESTART_MANAGER", u"FALSE");
  Initialize(u"CHARSET_OVERRIDE", u"");
  InitializeWhenUndefined(u"NATIVE_ENGINE", u"FALSE");
  Initialize(u"NATIVE_LOGGING", u"");
  Initialize(u"NATIVE_ROLLBACK", u"TRUE");
  Initialize(u"NATIVE_HARDLINK", u"TRUE");
  Initialize(u"NATIVE_ERROR", u"PROMPT");
  Initialize(u"NATIVE_OVERWRITE", u"PROMPT");
  Initialize(u"NATIVE_OVERWRITE_OLDER", u"FALSE");
  Initialize(u"NATIVE_PROGRESS", u"0");
  Initialize(u"DELAYUNTIL_APPLYCHANGES", u"FALSE");
  Initialize(u"NATIVE_OVERRIDE_PERMISSIONS", u"FALSE");
  Initialize(u"NATIVE_OVERRIDE_NON_RESTORABLE_PERMISSIONS", u"FALSE");
  Initialize(u"IISHOST", u"localhost");
  InitializeWhenUndefined(u"OVERRIDECACHE", u"");
  Initialize(u"ZARPLOGO", u"");
  Initialize(u"SELECTED", u"0");
  Initialize(u"WINDOWHANDLE", u"0");
  Initialize(u"EXEFILE", system.executableFile);
  Initialize(u"EXEDIR", system.executableFolder);
  Initialize(u"PROGRESSTEXT", u"");
  Initialize(u"PROGRESSMODE", u"");
  Initialize(u"CUSTOM_TASKBAR_PROGRESS_ENABLED", u"FALSE");
  Initialize(u"CUSTOM_TASKBAR_PROGRESS_PERCENT", u"0");
  Initialize(u"CUSTOM_TASKBAR_PROGRESS_MAX", u"100");
  Initialize(u"ABORT", u"FALSE");
  Initialize(u"PROGRESS", u"0");
  Initialize(u"LASTERROR", u"");
  Initialize(u"LICENSE", u"FALSE");
  Initialize(u"USERNAME", system.userName);
  Initialize(u"USERCOMPANY", system.userCompany);
  Initialize(u"COPYWEBLOCK", u"");
  Initialize(u"REBOOTCOMPUTER", u"FALSE");
  Initialize(u"RUNAPP", u"TRUE");
  Initialize(u"WIZARD", u"NEXT");
  Initialize(u"FX", u"SLIDE");
  Initialize(u"FXGROUND", u"BACKGROUND");
  Initialize(u"FXTIME", u"1000");
  Initialize(u"VERSION", image_.Version);
  Initialize(u"SILENT", BoolText(system.silent));
  Initialize(u"LOGGED", system.logPath);
  Initialize(u"CMDLINE", system.commandLineTail);
  Initialize(u"REBOOTNOW", u"OK");
  Initialize(u"SFXPATH", system.sfxPath);
  Initialize(u"SFXFILE", system.sfxFile);
  Initialize(u"GPOPATH", system.gpoPath);
  // A reference, resolved where it is used.
  Initialize(u"SETUPPATH", !system.gpoPath.empty()   ? u"$GPOPATH$"
                           : !system.sfxPath.empty() ? u"$SFXPATH$"
                                                     : u"$EXEDIR$");
  Initialize(u"COMPLETE", u"TRUE");
  Initialize(u"NEWLINE", u"\r\n");
  Initialize(u"MINIMUM", u"FALSE");
  Initialize(u"PERSONALIZED", u"FALSE");
  Initialize(u"MODIFY", u"TRUE");
  Initialize(u"GLASS", BoolText(system.glass));
  Initialize(u"REPAIR", u"FALSE");
  Initialize(u"REMOVE", u"FALSE");
  Initialize(u"ROOTDIR", WithoutTrailingBackslash(system.executableFolder));
  // The bootstrap step has set it when the identity file beside the setup
  // names the title the product was registered under.
  InitializeWhenUndefined(u"TITLE", image_.Title);
  Initialize(u"COMPANY", image_.Publisher);
  Initialize(u"ADVERTISE", u"FALSE");
  // Formats the clock first so DATE and TIME get current texts.
  RefreshClockTexts();
  Initialize(u"DATE", dateText_);
  Initialize(u"TIME", timeText_);
  Initialize(u"TEMPDIR", system.temporaryFolder);
  Initialize(u"ABORTONERROR", u"TRUE");
  Initialize(u"ABORTEDONERROR", u"FALSE");
  Initialize(u"SAVEDATA", u"FALSE");
  Initialize(u"SUPPORTDIR", system.supportFolder);
  Initialize(u"MSIFILE", setupDatabasePath);
  engine_.silent = system.silent;
  engine_.temporaryFolder = system.temporaryFolder;
}

// Each installation command is marked as not yet executed for the
// installer; lines without a header are passed over here.
void ScriptRunner::MarkCommandHeaders() {
  // Without the installer property list no header is marked.
  InstallerProperties* properties = engine_.services.Find<InstallerProperties>();
  if (properties == nullptr) return;
  for (size_t line = 0; line < image_.LineCount(); ++line) {
    // Allowed returns "" for a line without a header instead of throwing; a header HDR gives the
    // property AHDR set to FALSE.
    const Text header = GetCommandHeader(image_, line, MissingHeader::Allowed);
    if (!header.empty()) properties->SetInstallerProperty(u"A" + header, u"FALSE");
  }
}

// Equals-list pairs first, then colon-list pairs, so a name in both ends with the colon list's
// value.
void ScriptRunner::InjectCommandLine() {
  auto inject = [](const std::vector<std::pair<Text, Text>>& pairs, TextView origin) {
    for (const auto& [name, value] : pairs) {
      // Upper-cased, so "silent" on the command line reaches SILENT.
      const Text upperName = UpperText(name);
      if (VariableExists(upperName)) {
        AssignVariable(upperName, value, origin);
      } else {
        SetVariable(upperName, value, origin);
      }
    }
  };
  const TCommandLineLists& lists = CommandLineLists();
  inject(lists.equalsList, kOriginInjectOverride);
  inject(lists.colonList, kOriginInjectOverrideEx);
}

}  // namespace quorvex
