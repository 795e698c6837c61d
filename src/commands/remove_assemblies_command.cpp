/*
 * Removes from the global assembly cache the assemblies that the installer database lists, by
 * running helper tools. RunRemoveAssemblies reads the database named by MSIFILE and turns its
 * assemblies into a plan of tool argument lines. For each line it tries the entries of
 * AssemblyCacheTools in order until one exits with 0. ToolPlacement supplies each tool's program
 * path; the first time a tool is needed it writes that tool's files from the engine's RCDATA
 * resources into the support folder through WriteWhole. RunTool runs one tool on a TRunApp worker
 * and traces its exit code, and a cancel during any tool stops the whole command.
 */
#include "commands/remove_assemblies_command.h"

#include <windows.h>

#include <string_view>

#include "commands/assembly_removal_rules.h"
#include "commands/installer_assemblies_windows.h"
#include "commands/run_program_thread.h"
#include "engine/engine_error.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/workers/waiting_command.h"
#include "platform/current_folder.h"
#include "platform/file_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// Passed to RunWorkerAndWait for each tool run, as the origin of a cancel.
constexpr TextView kCancelOrigin = u"Cancel at Remove-Assemblies Time";

// Adds a backslash unless the folder is empty or already ends in one, so a file name can follow
// directly; "" stays "", so an unset SUPPORTDIR is still seen as empty by ProgramPath.
Text WithBackslash(Text folder) {
  if (!folder.empty() && folder.back() != u'\\') folder.push_back(u'\\');
  return folder;
}

// The part after the last backslash or slash, or the whole path when it has neither; e.g.
// "C:\tools\a.exe" gives "a.exe".
Text FileNameOf(const Text& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == Text::npos ? path : path.substr(slash + 1);
}

// "" when GetWindowsDirectoryW fails (returns 0) or when the path does not fit MAX_PATH, because a
// return of MAX_PATH or more is the size it needs and not a length that was written.
Text WindowsFolder() {
  wchar_t buffer[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return Text();
  return WithBackslash(FromWide(buffer, length));
}

// The bytes of one RCDATA resource of the engine; empty when it is missing.
std::string_view EngineResource(int id) {
  // GetModuleHandleW(nullptr) is the engine's own executable, so only resources linked into it are
  // found.
  const HMODULE engine = GetModuleHandleW(nullptr);
  const HRSRC resource = FindResourceW(engine, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  const HGLOBAL loaded = resource != nullptr ? LoadResource(engine, resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  // Any failed step (no such resource, or the load or lock fails) gives an empty view; a resource
  // of size zero is also empty, and ProgramPath treats both cases as missing.
  if (bytes == nullptr) return std::string_view();
  // The view points into the loaded module's memory; no copy is made.
  return std::string_view(static_cast<const char*>(bytes), SizeofResource(engine, resource));
}

// Writes bytes to path through a temporary file beside it, so a tool is
// never run half written. "" on success, else why not.
Text WriteWhole(const Text& path, std::string_view bytes) {
  // The temporary name is the path plus the process id, e.g. "a.exe" in process 1234 gives
  // "a.exe.1234.tmp", so two engines never share a temporary file.
  const Text temporary = path + u"." + IntToText(GetCurrentProcessId()) + u".tmp";
  DWORD writeError = ERROR_SUCCESS;
  {
    // The handle's lifetime ends with this block, before the rename below; share mode 0 keeps
    // others from opening the file while it is written.
    const FileHandle file(CreateFileW(Wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return u"cannot create " + temporary + u" (error " + IntToText(GetLastError()) + u")";
    DWORD written = 0;
    // A short write counts as a failure even when WriteFile reports success.
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
      // If the system set no error code, ERROR_WRITE_FAULT is recorded so that writeError still
      // marks a failure.
      writeError = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
    }
  }
  // The rename is tried only after a complete write; MOVEFILE_REPLACE_EXISTING replaces a file
  // left by an earlier run.
  if (writeError == ERROR_SUCCESS && !MoveFileExW(Wide(temporary), Wide(path), MOVEFILE_REPLACE_EXISTING)) {
    writeError = GetLastError();
  }
  if (writeError == ERROR_SUCCESS) return Text();
  // On a failed write or rename the temporary file is deleted; the target path is never written to
  // directly.
  DeleteFileW(Wide(temporary));
  return u"cannot write " + path + u" (error " + IntToText(writeError) + u")";
}

// The tool's program path, its files written out first where it needs them
// (once per command); "" with a trace line when it cannot be had.
class ToolPlacement {
 public:
  // written_ holds one flag per AssemblyCacheTools entry, all false at first, so each tool's files
  // are written at most once per ToolPlacement.
  ToolPlacement(CommandContext& context, const Text& supportFolder)
      : context_(context), supportFolder_(supportFolder), written_(AssemblyCacheTools().size(), false) {}

  Text ProgramPath(size_t index) {
    const AssemblyCacheTool& tool = AssemblyCacheTools()[index];
    // A tool in the Windows folder is never written out; its path is rebuilt on each call.
    if (tool.place == AssemblyToolPlace::WindowsFolder) {
      const Text windows = WindowsFolder();
      return windows.empty() ? Text() : windows + Text(tool.program);
    }
    if (supportFolder_.empty()) {
      context_.Trace(u"no support folder to write " + Text(tool.program) + u" into");
      return Text();
    }
    // If any file fails, the flag stays false, so the next argument line tries again to write all
    // of that tool's files.
    if (!written_[index]) {
      for (const AssemblyToolFile& file : tool.files) {
        const std::string_view bytes = EngineResource(file.resourceId);
        const Text path = supportFolder_ + Text(file.fileName);
        // A resource missing from the engine counts as a failure, just like a write error.
        const Text failure = bytes.empty() ? u"the engine carries no " + Text(file.fileName) : WriteWhole(path, bytes);
        if (!failure.empty()) {
          context_.Trace(failure);
          return Text();
        }
      }
      written_[index] = true;
    }
    return supportFolder_ + Text(tool.program);
  }

 private:
  CommandContext& context_;
  Text supportFolder_;
  std::vector<bool> written_;
};

// Ended covers a tool that returned an exit code and also one that could not start; Cancelled
// means the wait was cut short and the caller stops the whole command.
enum class ToolRun { Ended, Cancelled };

// Runs one tool hidden and waits for it, in the tool's folder.
ToolRun RunTool(CommandContext& context, const Text& program, const Text& arguments, int64_t& exitCode) {
  // The tool's own folder is the current folder for this run.
  const CurrentFolderAt currentFolder(ProgramFolder(program));
  // Both flags true: the tool runs hidden and the worker waits for it to end.
  const auto worker = MakeWorker<TRunApp>(context.engine, program, arguments, true, true);
  const WaitingCommandOutcome outcome = RunWorkerAndWait(context, *worker, kCancelOrigin);
  if (!outcome.started) throw EEngineError("Cannot start the worker that runs " + TextToUtf8(program));
  // Any early end of the wait (script ended, user cancel, abandoned) is reported as Cancelled.
  if (outcome.scriptEnded || outcome.cancelled || outcome.abandoned) return ToolRun::Cancelled;
  // A failure inside the worker is raised as an engine error, not just traced.
  if (!worker->Failure().empty()) throw EEngineError(worker->Failure());
  exitCode = worker->ExitCode();
  Text line = FileNameOf(program) + u" " + arguments + u": exit code " + IntToText(exitCode);
  // The start error is added only when the program did not start, e.g. "... exit code -1 (not
  // started, error 2)".
  if (exitCode == kProgramNotStarted && worker->StartError() != 0) {
    line += u" (not started, error " + IntToText(worker->StartError()) + u")";
  }
  context.Trace(line);
  return ToolRun::Ended;
}

}  // namespace

// Each missing input (no database, a failed read, a refusal from the plan) ends the command with a
// trace line and no error.
void RunRemoveAssemblies(CommandContext& context) {
  const Text database = GetVariable(u"MSIFILE");
  if (database.empty() || GetFileAttributesW(Wide(database)) == INVALID_FILE_ATTRIBUTES) {
    context.Trace(u"the setup carries no installer database" + (database.empty() ? Text() : u" (" + database + u")") +
                  u": no assembly is removed");
    return;
  }
  const InstallerAssemblyReading reading = ReadInstallerAssemblies(database);
  if (!reading.failure.empty()) {
    context.Trace(reading.failure + u": no assembly is removed");
    return;
  }
  const AssemblyRemovalPlan plan = PlanAssemblyRemoval(reading.assemblies);
  if (!plan.refusal.empty()) {
    context.Trace(plan.refusal);
    return;
  }

  // A single ToolPlacement serves every argument line, so each tool's files are written once.
  ToolPlacement tools(context, WithBackslash(GetVariable(u"SUPPORTDIR")));
  for (const Text& arguments : plan.toolArguments) {
    // exitCode starts as kProgramNotStarted, so a line for which no tool could be placed is
    // reported as not removed.
    int64_t exitCode = kProgramNotStarted;
    // Tools are tried in list order and the loop stops after the first that exits with 0; a tool
    // with no path is skipped.
    for (size_t tool = 0; tool < AssemblyCacheTools().size() && exitCode != 0; ++tool) {
      const Text program = tools.ProgramPath(tool);
      if (program.empty()) continue;
      if (RunTool(context, program, arguments, exitCode) == ToolRun::Cancelled) return;
    }
    // The trace leaves out the first three characters of the argument line.
    if (exitCode != 0) context.Trace(arguments.substr(3) + u": not removed, no assembly-cache tool succeeded");
  }
}

}  // namespace quorvex
