// "Install Files": the common copy of the command's payload group with the
// per-file options: only if absent, shared-file counting, self-registration
// and attributes.
#include <windows.h>

#include <optional>
#include <span>
#include <unordered_set>

#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "native/executor_files_windows.h"
#include "native/executor_folders_windows.h"
#include "native/executor_registry_windows.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/file_copy_windows.h"
#include "native/payload_files.h"
#include "native/self_registration_windows.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr TextView kSharedDllsKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

struct InstallOptions {
  Text targetFolder;
  DWORD attributes = 0;  // read-only, hidden, system as flagged
  bool stopIfNotInstalled = false;
  bool selfRegister = false;
  bool shared = false;
  bool permanent = false;
  bool onlyIfAbsent = false;
};

InstallOptions OptionsOf(const std::vector<Text>& fields) {
  InstallOptions options;
  options.targetFolder = FieldAt(fields, 1);
  if (IsTrue(FieldAt(fields, 2))) options.attributes |= FILE_ATTRIBUTE_READONLY;
  if (IsTrue(FieldAt(fields, 3))) options.attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (IsTrue(FieldAt(fields, 4))) options.attributes |= FILE_ATTRIBUTE_SYSTEM;
  options.stopIfNotInstalled = IsTrue(FieldAt(fields, 5));
  options.selfRegister = IsTrue(FieldAt(fields, 6));
  options.shared = IsTrue(FieldAt(fields, 7));
  options.permanent = IsTrue(FieldAt(fields, 8));
  options.onlyIfAbsent = IsTrue(FieldAt(fields, 9));
  return options;
}

// Raises the shared-file counter of target: current + 1, or 2 when there
// was none but the file was there before, or 1.
StepOutcome CountSharedFile(ExecutorHost& host, const Text& target, bool previouslyPresent, bool logUndo,
                            bool selfRegistering) {
  const REGSAM view = RegistryViewFlag(host.Bitness());
  const Text key(kSharedDllsKey);
  const Text object = u"HKEY_LOCAL_MACHINE\\" + key + u"\\" + target;
  SystemStep count{[&] {
                     uint32_t counter = previouslyPresent ? 2 : 1;
                     if (auto current = ReadStoredValue(HKEY_LOCAL_MACHINE, key, target, view);
                         current && current->data.size() >= 4) {
                       counter = (current->data[0] | (current->data[1] << 8) | (current->data[2] << 16) |
                                  (uint32_t{current->data[3]} << 24)) +
                                 1;
                     }
                     const StoredValue value{REG_DWORD,
                                             {static_cast<uint8_t>(counter), static_cast<uint8_t>(counter >> 8),
                                              static_cast<uint8_t>(counter >> 16), static_cast<uint8_t>(counter >> 24)}};
                     const LONG error = WriteStoredValue(HKEY_LOCAL_MACHINE, key, target, value, view);
                     return error == ERROR_SUCCESS ? StepAttempt::Success() : StepAttempt::Failure(error);
                   },
                   object};
  if (logUndo) count.undo = UnshareFile{target, selfRegistering};
  const StepOutcome outcome = RunSystemStep(host, count);
  if (outcome == StepOutcome::Done) {
    host.WriteLogLine(u"          < share " + target + u" >");
    if (!host.NativeProgress(object, 0)) return StepOutcome::Aborted;
  }
  return outcome;
}

// What follows the copy of each installed file: self-registration, the
// shared-file counter, the attributes. False: the action ends.
bool FinishInstalledFile(ExecutorHost& host, const InstallOptions& options, const Text& target,
                         const CommonCopyResult& copy, bool previouslyPresent) {
  if (options.selfRegister) {
    if (!host.NativeProgress(u"regsvr32 " + target, 0)) return false;
    const StepOutcome registered = RegisterFile(host, target, copy.movedAside, !options.permanent && !options.shared);
    if (registered == StepOutcome::Aborted) return false;
    if (registered == StepOutcome::Done) host.WriteLogLine(u"          < regsvr32 " + target + u" >");
  }
  if (options.shared &&
      CountSharedFile(host, target, previouslyPresent, !options.permanent, options.selfRegister) ==
          StepOutcome::Aborted) {
    return false;
  }
  if (options.attributes != 0) {
    const Text copyName = copy.copyName;
    const StepOutcome outcome = RunSystemStep(
        host, SystemStep{[&] {
                           return SetFileAttributesW(Wide(copyName), options.attributes)
                                      ? StepAttempt::Success()
                                      : StepAttempt::Failure(GetLastError());
                         },
                         copyName});
    if (outcome == StepOutcome::Aborted) return false;
    if (outcome == StepOutcome::Done) host.WriteLogLine(u"          < attributes " + target + u" >");
  }
  return true;
}

class FileInstaller {
 public:
  FileInstaller(ExecutorHost& host, const InstallOptions& options, Text sourceFolder)
      : host_(host), options_(options), sourceFolder_(std::move(sourceFolder)) {}

  Text TargetOf(const PayloadFile& file) const {
    return WithTrailingBackslash(options_.targetFolder) + PayloadFileName(file.relativePath);
  }

  // One file with every check: an existing target is kept aside with its
  // own "Restore File" element. False: the action ends.
  bool InstallOne(const PayloadFile& file) {
    const Text fileName = PayloadFileName(file.relativePath);
    const Text target = TargetOf(file);
    const bool present = PathExists(target);
    if (options_.onlyIfAbsent && present) return true;

    CommonCopyOptions copyOptions;
    copyOptions.logUndo = !options_.permanent && !options_.shared;
    const CommonCopyResult copy =
        CommonCopy(host_, sourceFolder_ + file.relativePath, options_.targetFolder, fileName, copyOptions);
    if (copy.aborted) return false;
    if (!copy.installed) return !options_.stopIfNotInstalled;
    return FinishInstalledFile(host_, options_, target, copy, present);
  }

  // Files whose targets were absent when looked at: their "Delete File"
  // elements are written in one batch ahead of the copies, which never
  // replace a file. Nothing else is logged while the batch is copied, so
  // the elements of the files not copied yet are always the run's last: a
  // file that is not installed after all (its copy failed and the failure
  // was ignored, or its target appeared in the meantime) has its element
  // and those after it withdrawn, and the files after it are taken up
  // again by the caller. A stop leaves the elements of the files not
  // copied: they undo to "already gone".
  // The number of files dealt with; nothing when the action ends.
  std::optional<size_t> InstallAbsent(std::span<const PayloadFile> files) {
    if (!EnsureFolder(host_, options_.targetFolder)) return std::nullopt;
    std::vector<UndoAction> elements;
    elements.reserve(files.size());
    for (const PayloadFile& file : files) elements.emplace_back(DeleteFile{TargetOf(file)});
    const StepOutcome logged = RunSystemStep(
        host_, SystemStep{[&] {
                            return host_.LogUndoBatch(elements) ? StepAttempt::Success()
                                                                : StepAttempt::Failure(kUndoLogFailedCode);
                          },
                          TargetOf(files.front())});
    if (logged == StepOutcome::Aborted) return std::nullopt;
    // Not logged and the failure ignored: the first file goes the one-by-one way.
    if (logged == StepOutcome::Failed) return InstallOne(files.front()) ? std::optional<size_t>(1) : std::nullopt;

    for (size_t i = 0; i < files.size(); ++i) {
      const Text target = TargetOf(files[i]);
      const CommonCopyResult copy = CopyToAbsentTarget(host_, sourceFolder_ + files[i].relativePath,
                                                       options_.targetFolder, PayloadFileName(files[i].relativePath));
      if (copy.aborted) return std::nullopt;
      if (copy.installed) {
        if (!FinishInstalledFile(host_, options_, target, copy, false)) return std::nullopt;
        continue;
      }
      const size_t unused = files.size() - i;
      const StepOutcome withdrawn = RunSystemStep(
          host_, SystemStep{[&] {
                              return host_.UnlogLastDurably(unused) ? StepAttempt::Success()
                                                                    : StepAttempt::Failure(kUndoLogFailedCode);
                            },
                            target});
      // Not withdrawn for sure: the file that appeared must not be touched,
      // and nothing more is installed.
      if (withdrawn != StepOutcome::Done) return std::nullopt;
      if (copy.appeared) return InstallOne(files[i]) ? std::optional<size_t>(i + 1) : std::nullopt;
      if (options_.stopIfNotInstalled) return std::nullopt;
      return i + 1;
    }
    return files.size();
  }

 private:
  ExecutorHost& host_;
  const InstallOptions& options_;
  Text sourceFolder_;
};

// The most elements one batch writes ahead.
constexpr size_t kLargestBatch = 512;
// From this many files on, the target folder is listed once instead of
// asking about each target.
constexpr size_t kListingFrom = 16;

// Which targets are there already, for choosing the way each file goes.
// Only a hint: a target taken for absent is created so that it never
// replaces a file (and goes the one-by-one way when it is there after
// all); one taken for present goes the one-by-one way, which looks again.
class TargetPresence {
 public:
  TargetPresence(const Text& folder, size_t fileCount) {
    if (fileCount < kListingFrom) return;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW(Wide(WithTrailingBackslash(folder) + u"*"), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      // A folder that is not there holds nothing; any other failure: ask per file.
      const DWORD error = GetLastError();
      if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) names_.emplace();
      return;
    }
    names_.emplace();
    do {
      names_->insert(LowerText(FromWide(found.cFileName)));
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }

  bool Present(const Text& target, const Text& fileName) const {
    return names_ ? names_->count(LowerText(fileName)) > 0 : PathExists(target);
  }

 private:
  std::optional<std::unordered_set<Text>> names_;
};

}  // namespace

bool ExecuteInstallFiles(ExecutorHost& host, const std::vector<Text>& fields) {
  host.SetByteProgress(true);
  const InstallOptions options = OptionsOf(fields);
  const PayloadFileTable& table =
      host.Engine().services.Require<PayloadFileTable>(u"payload file table for \"Install Files\"");
  FileInstaller installer(host, options, WithTrailingBackslash(host.SourceFolder()));
  const std::vector<PayloadFile> files = PayloadGroup(table.Entries(), FieldAt(fields, 0));
  // Batches only where "Delete File" is the one element a file logs.
  const bool batching = !options.permanent && !options.shared && !options.selfRegister;

  const TargetPresence presence(options.targetFolder, batching ? files.size() : 0);
  const auto absentAt = [&](size_t index) {
    return !presence.Present(installer.TargetOf(files[index]), PayloadFileName(files[index].relativePath));
  };

  for (size_t next = 0; next < files.size();) {
    size_t absent = 0;
    while (batching && absent < kLargestBatch && next + absent < files.size() && absentAt(next + absent)) ++absent;
    if (absent == 0) {
      if (!installer.InstallOne(files[next])) return false;
      ++next;
      continue;
    }
    const std::optional<size_t> done =
        installer.InstallAbsent(std::span<const PayloadFile>(files).subspan(next, absent));
    if (!done) return false;
    next += *done;
  }
  return true;
}

}  // namespace quorvex
