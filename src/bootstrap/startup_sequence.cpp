#include "bootstrap/startup_sequence.h"

#include <windows.h>

#include <shlobj.h>

#include <exception>
#include <memory>
#include <optional>

#include "bootstrap/command_line_switches.h"
#include "bootstrap/command_table.h"
#include "bootstrap/host_application.h"
#include "bootstrap/setup_image.h"
#include "bootstrap/setup_image_file.h"
#include "bootstrap/startup_failure.h"
#include "bootstrap/startup_forms.h"
#include "bootstrap/startup_layout.h"
#include "bootstrap/startup_seams.h"
#include "bootstrap/startup_trace.h"
#include "bootstrap/support_folder.h"
#include "commands/registry_access_windows.h"
#include "commands/windows_command_system.h"
#include "components/component_steps.h"
#include "components/component_system_windows.h"
#include "engine/engine_error.h"
#include "engine/engine_program_image.h"
#include "engine/execution_log.h"
#include "engine/runner.h"
#include "engine/script/script_reader.h"
#include "engine/variables.h"
#include "engine/windows/engine_message_box.h"
#include "engine/windows/windows_runner_host.h"
#include "engine/windows/wizard_caption.h"
#include "engine/workers/worker_thread.h"
#include "media/archive_library_folder.h"
#include "media/archive_wrappers.h"
#include "media/entry_list.h"
#include "media/file_access.h"
#include "msi/installer_property_lists.h"
#include "native/engine_cache_paths.h"
#include "native/engine_cache_windows.h"
#include "native/native_apply_windows.h"
#include "native/native_log.h"
#include "native/native_log_files_windows.h"
#include "native/native_machine_executors_windows.h"
#include "native/payload_files.h"
#include "native/recording_file_sizes_windows.h"
#include "platform/wide_text.h"
#include "wizard/dialog_registry_windows.h"
#include "wizard/message_display_windows.h"
#include "wizard/wizard_navigation.h"
#include "wizard/wizard_pages_windows.h"

namespace quorvex {
namespace {

void Log(TextView line) { ExecutionLog().WriteLogLine(line); }

Text WithoutExtension(TextView fileName) {
  const size_t dot = fileName.rfind(u'.');
  return Text(dot == TextView::npos ? fileName : fileName.substr(0, dot));
}

// Copies a file beside the executable into the support folder as a plain
// file; a missing source is no error.
void CopyAsNormalFile(const Text& source, const Text& target) {
  if (!FileExists(source)) return;
  if (CopyFileW(Wide(source), Wide(target), FALSE)) {
    SetFileAttributesW(Wide(target), FILE_ATTRIBUTE_NORMAL);
  }
}

[[noreturn]] void TerminateAtOnce(int32_t exitCode) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
  ExitProcess(static_cast<UINT>(exitCode));
}

class StartupSequence {
 public:
  explicit StartupSequence(const std::vector<Text>& arguments) : arguments_(arguments) {}
  int32_t Run();

 private:
  void PrepareFolders();
  void ReadCommandLine();
  void LoadLanguageFileOfArchiveLibrary();
  void ShowForms();
  std::unique_ptr<ScriptImage> LoadScript();
  std::optional<StartupFailureKind> ExtractResources();
  void CopySetupDatabases();
  void LoadDialogs(const ScriptImage& image);
  void CloseForms();
  RunOutcome RunScript(const ScriptImage& image);
  void RemoveSupportFolderAtEnd();
  int32_t Fail(StartupFailureKind kind, TextView detail = {});
  Text Caption() const;

  const std::vector<Text>& arguments_;
  WindowsVersion version_;
  Text executableFile_;
  EngineProgramImage programImage_;  // known once the script was found behind the program image
  Text executableFolder_;
  Text executableBaseName_;
  Text temporaryFolder_;
  Text resourceArchive_;
  Text commandLineTail_;
  Text supportFolder_;
  Text title_;
  CommandLineSwitches switches_;
  EngineState engine_;
  std::optional<TSetupSplash> splash_;
  std::optional<TSetupInit> preparing_;
  std::optional<DialogRegistry> dialogs_;
};

int32_t StartupSequence::Run() {
  int32_t exitCode = kExitNormal;
  bool secondInstanceRefused = false;
  try {
    PrepareFolders();
    ReadCommandLine();

    Log(u"<Quorvex>");
    Log(u"    <SupportDir>");
    supportFolder_ = CreateSupportFolder(temporaryFolder_);
    Log(u"    </SupportDir>");

    Log(u"  <SetupSplash>");
    ShowForms();
    std::unique_ptr<ScriptImage> image = LoadScript();
    if (!image) return Fail(StartupFailureKind::NoScript);
    title_ = image->Title;
    if (const auto failure = ExtractResources()) return Fail(*failure);
    if (preparing_) preparing_->ShowLogo(supportFolder_ + u"quorvex.png");
    CopySetupDatabases();
    LoadDialogs(*image);
    CloseForms();
    Log(u"  </SetupSplash>");

    Log(u"  <RunScript>");
    const RunOutcome outcome = RunScript(*image);
    if (outcome.end == RunEnd::CompileCheckFailed) TerminateAtOnce(kExitCompileCheckFailed);
    secondInstanceRefused = outcome.end == RunEnd::SingleInstanceRefused;
    exitCode = outcome.exitCode;
    Log(u"  </RunScript>");
    Log(u"  <Free>");
    if (dialogs_) dialogs_->StopDialogs();
    image.reset();
    Log(u"  </Free>");
  } catch (const std::exception& error) {
    exitCode = Fail(StartupFailureKind::UnhandledError, Utf8ToText(error.what()));
  } catch (...) {
    exitCode = Fail(StartupFailureKind::UnhandledError, u"unknown error");
  }
  CloseForms();
  RemoveSupportFolderAtEnd();
  // The other instance owns the product: this one leaves without a trace of
  // its own exit code.
  if (secondInstanceRefused) TerminateAtOnce(kExitNormal);
  // A worker abandoned after a cancel may still run, and may hold the
  // variable store's lock or the heap's: the normal exit would free the
  // objects it uses and could wait for it for ever. Its work is no longer
  // wanted, so the process ends here.
  if (AbandonedWorkersRunning() > 0) TerminateAtOnce(exitCode);
  return exitCode;
}

// Steps before anything is shown: the shell registration, the folders the
// engine works in and the archive library's engine folder.
void StartupSequence::PrepareFolders() {
  version_ = ReadWindowsVersion();
  executableFile_ = OwnExecutablePath();
  if (executableFile_.empty()) throw EEngineError(u"Unable to read the path of the setup executable");
  MarkAsHostApplication(version_, executableFile_);

  executableFolder_ = WithTrailingBackslash(FolderOfPath(executableFile_));
  executableBaseName_ = WithoutExtension(NameOfPath(executableFile_));
  temporaryFolder_ = TemporaryFolder();
  // The shell is asked only when the folder is missing (it creates the
  // folders above it too); asking for one that exists costs every run.
  if (GetFileAttributesW(Wide(temporaryFolder_)) == INVALID_FILE_ATTRIBUTES) {
    SHCreateDirectoryExW(nullptr, Wide(temporaryFolder_), nullptr);
  }
  PrepareArchiveLibraryFolder();

  LoadLanguageFileOfArchiveLibrary();
  resourceArchive_ = executableFolder_ + executableBaseName_ + u".res";
}

// The archive library may carry a language file behind its program image.
// Written under a name of this process's own, so setups starting together do
// not read each other's language.
void StartupSequence::LoadLanguageFileOfArchiveLibrary() {
  const std::optional<std::string> language = ReadAppendedData(executableFolder_ + u"qvx.lib");
  if (!language || language->empty()) return;
  const Text path = temporaryFolder_ + u"lang" + IntToText(GetCurrentProcessId()) + u".loc";
  if (WriteWholeFile(path, *language)) LoadStartupLanguageFile(path);
  DeleteFileW(Wide(path));
}

void StartupSequence::ReadCommandLine() {
  commandLineTail_ = CommandLineTail(FromWide(GetCommandLineW()));
  switches_ = ParseCommandLineSwitches(arguments_);
  CommandLineLists() = switches_.lists;
  engine_.silent = switches_.silent;
  ExecutionLog().SetPath(switches_.logPath);
}

void StartupSequence::ShowForms() {
  if (switches_.silent || switches_.noSplash) return;
  splash_.emplace();
  const bool windows10OrLater = version_.major >= 10;
  preparing_.emplace(windows10OrLater ? Text() : TranslateEngineMessage(u"Quorvex Wizard"),
                     TranslateEngineMessage(
                         u"Quorvex is preparing the Quorvex Wizard which will install this application. Please wait."));
  const Text bitmap = executableFolder_ + u"setup.bmp";
  if (FileExists(bitmap) && splash_->LoadBitmapFile(bitmap)) {
    splash_->ShowCentred();
    preparing_->MoveTo(PreparingFormBesideSplash(splash_->Bounds(), preparing_->Width(), preparing_->Height(),
                                                 ScreenWidth(), ScreenHeight()));
  } else {
    preparing_->Centre();
  }
  preparing_->Show();
}

// The compiled script behind the program image, read into the script image;
// null when the executable carries none. The script is read where it lies:
// only the headers of the program image are read to find where it starts,
// and no copy of it is written.
std::unique_ptr<ScriptImage> StartupSequence::LoadScript() {
  Log(u"    <StubSize>");
  const std::unique_ptr<ProgramFile> executable = ProgramFile::Open(executableFile_);
  if (!executable) throw EEngineError(u"Unable to read the setup executable " + executableFile_);
  const std::optional<uint64_t> stubSize = StubSize(*executable);
  if (!stubSize) throw EEngineError(u"The setup executable is damaged: " + executableFile_);
  programImage_ = EngineProgramImage{executableFile_, *stubSize};
  if (*stubSize >= executable->Size()) return nullptr;
  Log(u"    </StubSize>");

  Log(u"    <StubData>");
  const std::optional<std::string> script = executable->ReadToEnd(*stubSize);
  if (!script) throw EEngineError(u"Unable to read the setup script from " + executableFile_);
  Log(u"    </StubData>");

  Log(u"    <GlobalLists>");
  auto image = std::make_unique<ScriptImage>(ReadScriptImage(*script));
  Log(u"    </GlobalLists>");
  return image;
}

std::optional<StartupFailureKind> StartupSequence::ExtractResources() {
  Log(u"    <ExtractArchive>");
  if (!FileExists(resourceArchive_)) return StartupFailureKind::ResourceMissing;
  ArchiveExtractOptions options;
  options.overwrite = true;
  options.context.executablePath = executableFile_;
  Text error;
  if (!ArchiveExtract(resourceArchive_, u"", supportFolder_, error, options)) {
    return StartupFailureKind::ResourceExtractionFailed;
  }
  Log(u"    </ExtractArchive>");
  return std::nullopt;
}

void StartupSequence::CopySetupDatabases() {
  Log(u"    <ResourcePath>");
  for (const TextView extension : {u".msi", u".msp"}) {
    CopyAsNormalFile(executableFolder_ + executableBaseName_ + Text(extension),
                     supportFolder_ + executableBaseName_ + Text(extension));
  }
  Log(u"    </ResourcePath>");
}

void StartupSequence::LoadDialogs(const ScriptImage& image) {
  Log(u"    <Dialogs>");
  const std::vector<size_t> dialogLines = ActiveDialogLines(image);
  if (preparing_) preparing_->SetProgress(0, static_cast<int32_t>(dialogLines.size()), 1);
  dialogs_.emplace(engine_.silent);
  dialogs_->StartDialogs(supportFolder_);
  for (const size_t line : dialogLines) {
    const Text name = GetParameter(image, image.LineKeys[line], 1);
    dialogs_->RegisterDialog(IntToText(static_cast<int64_t>(line)), supportFolder_ + name + u".dfm");
    if (preparing_) {
      preparing_->StepProgress();
      if (splash_) splash_->Repaint();
      ProcessPendingMessages();
    }
  }
  Log(u"    </Dialogs>");
}

void StartupSequence::CloseForms() {
  if (preparing_) preparing_->Hide();
  if (splash_) splash_->Hide();
  preparing_.reset();
  splash_.reset();
}

RunOutcome StartupSequence::RunScript(const ScriptImage& image) {
  SystemValues startup;
  startup.executableFile = executableFile_;
  startup.executableFolder = executableFolder_;
  startup.temporaryFolder = temporaryFolder_;
  startup.supportFolder = supportFolder_;
  startup.silent = switches_.silent;
  startup.logPath = switches_.logPath;
  startup.commandLineTail = commandLineTail_;
  startup.sfxPath = switches_.sfxPath;
  startup.sfxFile = switches_.sfxFile;
  startup.gpoPath = switches_.gpoPath;

  const ProvidedService<CommandSystem> system(engine_.services, &WindowsCommandSystem());
  const ProvidedService<RegistryAccess> registry(engine_.services, &WindowsRegistryAccess());
  const ProvidedService<ComponentSystem> componentFiles(engine_.services, &WindowsComponentSystem());
  ProcessComponentSteps componentSteps;
  const ProvidedService<ComponentSteps> components(engine_.services, &componentSteps);
  const ProvidedService<InstallerProperties> installerProperties(engine_.services, &InstallerPropertyLists());
  const ProvidedService<RecordingFileSizes> fileSizes(engine_.services, &WindowsRecordingFileSizes());
  engine_.temporaryFolder = temporaryFolder_;
  engine_.silent = switches_.silent;
  WindowsRunnerHost host(std::move(startup), engine_);
  // The pages on screen (none in a silent run) and the wizard's stepping
  // between them; the page on screen owns what a waiting command shows.
  // One taskbar button for the process, shown by the pages and by messages;
  // its taskbar list is made on first use only (a silent run makes none).
  WindowsTaskbar taskbar;
  std::optional<WindowsWizardPages> pages;
  if (dialogs_ && !engine_.silent) pages.emplace(*dialogs_, engine_, host, taskbar);
  WizardNavigation navigation(image, pages ? &*pages : nullptr);
  const ProvidedService<WizardNavigation> wizard(engine_.services, &navigation);
  const ProvidedService<WizardSteps> wizardSteps(engine_.services, &navigation);
  const ProvidedService<ProgressControl> progressControl(engine_.services, pages ? &*pages : nullptr);
  const ProvidedService<WaitingDisplay> display(engine_.services,
                                                pages ? static_cast<WaitingDisplay*>(&*pages) : &host);
  // Message boxes, balloons and the tray icon, owned by the page on screen.
  WindowsMessageDisplay messages(engine_.services, taskbar);
  const ProvidedService<MessageDisplay> messageDisplay(engine_.services, &messages);
  // The native engine: its undo log in the engine cache (or where
  // NATIVE_LOGGING puts it) and the apply thread with the executors that
  // change the machine.
  WindowsNativeLogFiles nativeLogFiles;
  TNativeLog nativeLog(nativeLogFiles, &DefaultNativeLogBase, NewNativeLogSessionId());
  const ProvidedService<NativeLogControl> nativeLogControl(engine_.services, &nativeLog);
  WindowsNativeApply nativeApply(engine_, image, nativeLog, MachineExecutors());
  const ProvidedService<NativeApply> apply(engine_.services, &nativeApply);
  const ProvidedService<DialogService> dialogs(engine_.services, dialogs_ ? &*dialogs_ : nullptr);
  const ProvidedService<CancelRollback> cancelRollback(engine_.services, &nativeApply);
  const ProvidedService<EngineProgramImage> programImage(engine_.services, &programImage_);
  ScriptPayloadFileTable payloadFiles(image.PayloadFileTable);
  const ProvidedService<PayloadFileTable> payloadFileTable(engine_.services, &payloadFiles);
  const Text setupDatabasePath = supportFolder_ + executableBaseName_ + u".msi";
  WindowsEngineCache engineCache(engine_, image, nativeLog, WindowsComponentSystem(), executableFile_,
                                 setupDatabasePath);
  const ProvidedService<EngineCacheSteps> cacheSteps(engine_.services, &engineCache);
  const ProvidedService<CacheRegistration> cacheRegistration(engine_.services, &engineCache);
  ScriptRunner runner(image, StandardCommandTable(), host, engine_);
  const RunOutcome outcome = runner.Run(setupDatabasePath);
  nativeApply.EndOfScript();
  if (outcome.end != RunEnd::CompileCheckFailed && outcome.end != RunEnd::SingleInstanceRefused) {
    engineCache.CacheHousekeeping(true);
  }
  return outcome;
}

void StartupSequence::RemoveSupportFolderAtEnd() {
  Log(u"  <CachedSupportDir>");
  if (!supportFolder_.empty()) RemoveSupportFolder(supportFolder_);
  Log(u"  </CachedSupportDir>");
  Log(u"</Quorvex>");
}

int32_t StartupSequence::Fail(StartupFailureKind kind, TextView detail) {
  if (!engine_.silent) {
    const Text message = StartupFailureMessage(kind, detail, &TranslateEngineMessage);
    ShowEngineMessageBox(preparing_ ? preparing_->Window() : nullptr, message, Caption(), MB_OK | MB_ICONERROR);
  }
  return RuleFor(kind).exitCode;
}

// Once the run has started, the title and logo flag the script may have
// changed; before, the script's own title.
Text StartupSequence::Caption() const {
  if (VariableExists(u"TITLE")) {
    return WizardCaption(GetVariable(u"TITLE"), EqualsIgnoreCase(GetVariable(u"ZARPLOGO"), u"TRUE"));
  }
  return WizardCaption(title_, false);
}

}  // namespace

int RunSetup(const std::vector<Text>& arguments) {
  StartupTrace trace;
  trace.Mark(u"entry of the start-up sequence");
  StartupSequence sequence(arguments);
  return sequence.Run();
}

}  // namespace quorvex
