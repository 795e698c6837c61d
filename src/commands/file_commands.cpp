#include "commands/file_commands.h"

#include <windows.h>

#include <vector>

#include "commands/command_conventions.h"
#include "commands/command_services.h"
#include "commands/file_content.h"
#include "commands/file_enumeration.h"
#include "commands/file_permissions_windows.h"
#include "commands/file_version_windows.h"
#include "commands/find_all_files_thread.h"
#include "engine/delimited_text.h"
#include "engine/engine_error.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/workers/waiting_command.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The attributes of what path names, a symbolic link followed to its target;
// INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD TargetAttributes(const Text& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return attributes;
  const FileHandle target(CreateFileW(Wide(path), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information;
  if (!target.IsOpen() || !GetFileInformationByHandle(target.Get(), &information)) return INVALID_FILE_ATTRIBUTES;
  return information.dwFileAttributes;
}

bool FileExistsAt(const Text& path) {
  const DWORD attributes = TargetAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExistsAt(const Text& path) {
  const DWORD attributes = TargetAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether the engine could have the file to itself, for reading and writing.
bool OpensExclusively(const Text& path) {
  const FileHandle file(
      CreateFileW(Wide(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.IsOpen();
}

// A file that cannot be opened exclusively may only lack access rights for
// the engine's user: then it is tried once more with its permissions taken
// over, and they are put back afterwards.
bool IsLocked(const Text& path) {
  if (OpensExclusively(path)) return false;
  const SavedPermissions saved = OverridePermissions(path);
  const bool opened = OpensExclusively(path);
  RestorePermissions(saved);
  return !opened;
}

// The entries of pattern, deepest first, each a file or a folder that is
// tried both ways: its attributes made normal and deleted as a file, then
// removed as a folder.
void DeleteEntries(const std::vector<Text>& entries, bool overridePermissions) {
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (overridePermissions) OverridePermissions(*entry);  // not put back: the entry is about to go
    SetFileAttributesW(Wide(*entry), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Wide(*entry));
  }
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) RemoveDirectoryW(Wide(*entry));
}

}  // namespace

void RunDoesFileFolderExist(CommandContext& context) {
  const Text output = RawParameter(context, 1);
  const Text path = PathParameter(context, 2);
  const bool isFile = FlagParameter(context, 3);
  DeclareOutput(output);
  bool exists = false;
  {
    const auto view = SystemOf(context).EnterFileSystemView(context.engine);
    const Text opened = view->Path(path);
    exists = isFile ? FileExistsAt(opened) : FolderExistsAt(opened);
  }
  StoreDeclaredOutput(output, BoolText(exists), OriginOf(context));
}

void RunIsFileLocked(CommandContext& context) {
  const Text file = PathParameter(context, 1);
  const Text output = RawParameter(context, 2);
  DeclareOutput(output);
  bool locked = false;
  {
    const auto view = SystemOf(context).EnterFileSystemView(context.engine);
    const Text opened = view->Path(file);
    locked = FileExistsAt(opened) && IsLocked(opened);
  }
  StoreDeclaredOutput(output, BoolText(locked), u"Is File Locked");
}

void RunGetFileVersion(CommandContext& context) {
  const Text file = PathParameter(context, 1);
  VersionQuadruple version;
  {
    const auto view = SystemOf(context).EnterFileSystemView(context.engine);
    version = FileVersionQuadruple(view->Path(file));
  }
  StoreOutput(RawParameter(context, 2), VersionText(version), OriginOf(context));
}

void RunCheckFileVersion(CommandContext& context) {
  const Text output = RawParameter(context, 1);
  const Text file = PathParameter(context, 2);
  const bool againstFile = FlagParameter(context, 3);
  DeclareOutput(output);
  VersionQuadruple newer;
  VersionQuadruple older;
  {
    const auto view = SystemOf(context).EnterFileSystemView(context.engine);
    newer = FileVersionQuadruple(view->Path(file));
    older = againstFile ? FileVersionQuadruple(view->Path(PathParameter(context, 4)))
                        : ParseVersionText(ExpandedParameter(context, 5));
  }
  StoreDeclaredOutput(output, BoolText(newer > older), OriginOf(context));
}

void RunCheckDiskSpace(CommandContext& context) {
  const Text path = PathParameter(context, 2);
  const bool free = FlagParameter(context, 3);
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  bool read = false;
  {
    const auto view = SystemOf(context).EnterFileSystemView(context.engine);
    read = GetDiskFreeSpaceExW(Wide(view->Path(path)), &available, &total, nullptr) != FALSE;
  }
  const uint64_t bytes = !read ? 0 : free ? available.QuadPart : total.QuadPart;
  StoreOutput(RawParameter(context, 1), IntToText(static_cast<int64_t>(bytes)), OriginOf(context));
}

// The search runs on a worker while the script thread waits; a cancel ends
// it with the entries found so far. A worker the watchdog had to give up
// leaves no list that could be trusted, so the result is then empty.
void RunFindAllFiles(CommandContext& context) {
  const Text pattern = PathParameter(context, 1);
  const bool recurse = FlagParameter(context, 2);
  const bool folders = FlagParameter(context, 3);
  const Text output = RawParameter(context, 4);

  const auto view = SystemOf(context).EnterFileSystemView(context.engine);
  const auto worker = MakeWorker<TFindAllFilesThread>(context.engine, pattern, recurse, folders);
  const WaitingCommandOutcome outcome = RunWorkerAndWait(context, *worker, u"Cancel at Find-Files Time");
  if (!outcome.started) throw EEngineError("Cannot start the file search for " + TextToUtf8(pattern));
  if (outcome.scriptEnded) return;
  if (outcome.abandoned) {
    context.Trace(u"the search did not stop after the cancel and was abandoned");
    StoreOutput(output, Text(), OriginOf(context));
    return;
  }
  if (!worker->Failure().empty()) throw EEngineError(worker->Failure());
  // The list holds what could be read; the folders that could not are
  // left out without a word in the result.
  if (const SearchFailures& failures = worker->Failures(); failures.count > 0) {
    context.Trace(IntToText(failures.count) + u" folders could not be read, the first " + failures.firstFolder +
                  u" (error " + IntToText(failures.firstError) + u")");
  }
  const Text list = JoinDelimitedText(worker->Files());
  StoreOutput(output, list, OriginOf(context));
}

// Deletes what the pattern lists, passes repeated until a pass leaves the
// number of entries unchanged. Failures are silent: what cannot be deleted
// stays.
void RunDeleteFilesRecursive(CommandContext& context) {
  const Text pattern = PathParameter(context, 1);
  const bool overridePermissions = GetVariable(u"NATIVE_OVERRIDE_PERMISSIONS") == u"TRUE";
  const auto view = SystemOf(context).EnterFileSystemView(context.engine);
  const PathToOpen pathToOpen = [&view](TextView path) { return view->Path(path); };

  std::vector<Text> entries = EnumerateFiles(pattern, true, true, pathToOpen);
  for (;;) {
    const size_t count = entries.size();
    std::vector<Text> opened;
    opened.reserve(count);
    for (const Text& entry : entries) opened.push_back(view->Path(entry));
    DeleteEntries(opened, overridePermissions);
    entries = EnumerateFiles(pattern, true, true, pathToOpen);
    if (entries.size() == count) return;
  }
}

}  // namespace quorvex
