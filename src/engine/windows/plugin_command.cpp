// Plug-in commands: the library named by the line is looked up in the data
// folder and run through the plug-in host; a cancel during the call follows
// the cancellation rules of a waiting command.
#include "engine/engine_error.h"
#include "engine/plugin/plugin_host.h"
#include "engine/runner_state.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/windows/engine_message_box.h"
#include "engine/windows/windows_runner_host.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr TextView kSourcesNotFound = u"Original setup sources required to complete operation, sources not found";

bool IsExistingFile(const Text& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Text WithTrailingBackslash(Text folder) {
  if (!folder.empty() && folder.back() != u'\\') folder.push_back(u'\\');
  return folder;
}

}  // namespace

// The payload folder the bootstrap step published, or the folder "data"
// beside the setup executable while none is published.
Text WindowsRunnerHost::DataFolder() const {
  const Text published = GetVariable(u"DATADIR");
  if (!published.empty()) return WithTrailingBackslash(published);
  return startup_.executableFolder + u"data\\";
}

void WindowsRunnerHost::RunPluginCommand(CommandContext& context) {
  const std::vector<Text>& sourceFolders = context.image.SourceFolders;
  const Text lineFolder = context.lineIndex < sourceFolders.size() ? sourceFolders[context.lineIndex] : Text();
  const Text libraryPath = DataFolder() + lineFolder + context.Parameter(2);
  if (!IsExistingFile(libraryPath)) {
    ReportMissingPluginLibrary(context, libraryPath);
    return;
  }

  PluginCall call;
  call.libraryPath = libraryPath;
  call.parameter = context.Parameter(1);
  call.window = OwnerWindow();
  // Throws for a library that cannot be loaded, lacks its entry, crashes or
  // breaks the answer protocol: a runtime error of the line.
  const PluginCommandOutcome outcome = quorvex::RunPluginCommand(context.engine, call);
  if (outcome.call.status != PluginCallStatus::Completed) WriteLogLine(u"      " + outcome.call.message);

  if (outcome.followUp.showCancelledMessage) {
    ShowSetupCancelled();
  }
  if (outcome.followUp.endScript) {
    if (CancelRollback* rollback = context.engine.services.Find<CancelRollback>()) rollback->RollbackIfEnabled();
    if (context.engine.runner != nullptr) context.engine.runner->EndRun();
  }
}

// The original setup sources would be searched next; until they can be
// located, a missing library is an error of the line when ABORTONERROR is
// set, and otherwise leaves its reason in LASTERROR.
void WindowsRunnerHost::ReportMissingPluginLibrary(CommandContext& context, const Text& libraryPath) {
  WriteLogLine(u"      Plug-in library not found: " + libraryPath);
  const Text message = EngineMessage(kSourcesNotFound);
  if (IsTrue(GetVariable(u"ABORTONERROR"))) throw EEngineError(message);
  SetVariable(u"LASTERROR", message, Text(context.command) + u" Action");
}

}  // namespace quorvex
