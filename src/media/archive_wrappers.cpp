/*
 * Wraps the archive library's create, extract, test, delete and list calls so failures come back
 * as error text ("#" plus the library's error code, or an exception's message) instead of
 * exceptions. Each call turns its path lists into an EntryArray record and its callbacks into a
 * ResolvedCallbacks whose stored password lasts for the call. When the library answers with the
 * error in kOutOfMemoryError, create steps down through fallback compression presets, and extract
 * trims the working set, retries, then hands the job to a separate process. Extract without an
 * entry list first lists the archive through ArchiveList.
 */
#include "media/archive_wrappers.h"

#include <windows.h>

#include <cstdio>
#include <exception>

#include "media/archive_callbacks.h"
#include "media/entry_list.h"
#include "media/file_access.h"
#include "media/machine_facts.h"
#include "media/out_of_process_extraction.h"
#include "platform/wide_text.h"

namespace quorvex {

namespace {

constexpr TextView kOutOfMemoryError = u"#1018";

// The library's entries record over item strings built from paths; the
// strings live exactly as long as the record.
class EntryArray {
 public:
  // Every string is built before the first pointer is taken, so strings_ no longer grows while
  // pointers_ is filled.
  explicit EntryArray(const std::vector<Text>& paths) {
    strings_.reserve(paths.size());
    for (const Text& path : paths) strings_.push_back(BuildEntryString(path));
    pointers_.reserve(strings_.size());
    for (const Text& entry : strings_) pointers_.push_back(Wide(entry));
    record_.items = pointers_.data();
    // An empty path list gives a record with a count of 0; copying is deleted because the record
    // points into this object's own vectors.
    record_.count = static_cast<int32_t>(pointers_.size());
  }
  EntryArray(const EntryArray&) = delete;
  EntryArray& operator=(const EntryArray&) = delete;

  const QvxEntries* Record() const { return &record_; }

 private:
  std::vector<Text> strings_;
  std::vector<const wchar_t*> pointers_;
  QvxEntries record_{};
};

class ListHandle {
 public:
  explicit ListHandle(QvxListHandle handle) : handle_(handle) {}
  // ArchiveList keeps this object alive until its loop over the records OpenListArchive returned
  // has finished.
  ~ListHandle() {
    if (handle_) CloseListArchive(handle_);
  }
  ListHandle(const ListHandle&) = delete;
  ListHandle& operator=(const ListHandle&) = delete;
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  QvxListHandle handle_;
};

Text ExceptionText(const std::exception& exception) { return Utf8ToText(exception.what()); }

// Either conversion failing gives an empty text; otherwise a zero-padded "year-month-day
// hour:minute:second" of 19 characters, well within the 32-byte buffer.
Text LocalTimeText(const FILETIME& utc) {
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    return Text();
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay,
                local.wHour, local.wMinute, local.wSecond);
  return AsciiText(text);
}

// The list the caller asked for, cleared; null stays null.
void ClearList(std::vector<Text>* list) {
  if (list) list->clear();
}

// error is overwritten on each attempt, so it always holds the latest result; when attempts is
// given, every try is recorded with its switches and error text, empty on success.
bool TryCreate(const Text& archive, int32_t archiveType, const EntryArray& entriesWithFolder,
               const EntryArray& plainEntries, int32_t updateMode, const Text& switches, const Text& password,
               QvxProgressCallback progress, QvxNameCallback name, Text& error,
               std::vector<ArchiveCreateAttempt>* attempts) {
  const bool created = CreateArchive(Wide(archive), archiveType, entriesWithFolder.Record(),
                                     plainEntries.Record(), updateMode, Wide(switches), Wide(password),
                                     progress, name, nullptr) != 0;
  error = created ? Text() : LastArchiveErrorText();
  if (attempts) attempts->push_back(ArchiveCreateAttempt{switches, error});
  return created;
}

bool TryExtract(const Text& archive, const Text& password, const Text& destination, const EntryArray& entries,
                const ArchiveExtractOptions& options, Text& error) {
  // Resolved per call: a stored password is handed out only once.
  const ResolvedCallbacks callbacks(password, options.passwordCallback, options.progress, options.name,
                                    options.overwriteCallback, options.overwrite);
  // The overwrite flag reaches the library only through the resolved overwrite callback.
  const bool extracted = ExtractArchive(Wide(archive), 1, Wide(destination), entries.Record(),
                                        options.withoutPaths ? 0 : 1, Wide(password), callbacks.password,
                                        callbacks.progress, callbacks.name, callbacks.overwrite) != 0;
  error = extracted ? Text() : LastArchiveErrorText();
  return extracted;
}

}  // namespace

// For example, a library error code of 5 gives "#5"; the retry logic compares this text with
// kOutOfMemoryError.
Text LastArchiveErrorText() { return u"#" + IntToText(GetLastArchiveError()); }

bool ArchiveCreate(TextView archive, TextView password, TextView switches, QvxProgressCallback progress,
                   QvxNameCallback name, std::vector<Text> entriesWithFolder, std::vector<Text> plainEntries,
                   Text& error, int32_t updateMode, int32_t archiveType, const ArchiveWrapperContext& context,
                   std::vector<ArchiveCreateAttempt>* attempts) {
  error.clear();
  try {
    // The lists are taken by value, so deduplication leaves the caller's vectors untouched.
    RemoveDuplicateEntries(entriesWithFolder);
    RemoveDuplicateEntries(plainEntries);
    TrimWorkingSet();
    const EntryArray withFolder(entriesWithFolder);
    const EntryArray plain(plainEntries);
    const ResolvedCallbacks callbacks(password, nullptr, progress, name, nullptr, false);
    // A processorCount of 0 in the context means the machine's own count is used.
    const unsigned processors = context.processorCount ? context.processorCount : MachineProcessorCount();
    const PresetIdentity preset = IdentifyPreset(switches, processors);
    const Text archiveText(archive);
    const Text passwordText(password);

    auto attempt = [&](const Text& switchText) {
      return TryCreate(archiveText, archiveType, withFolder, plain, updateMode, switchText, passwordText,
                       callbacks.progress, callbacks.name, error, attempts);
    };
    if (attempt(Text(switches))) return true;
    // Custom switches are the script author's choice: they are not replaced.
    if (error != kOutOfMemoryError || preset.level == 0) return false;
    const LadderKind ladder = context.ladder.value_or(MachineLadderKind());
    // Each fallback keeps the original header-encryption setting and processor count; the loop
    // stops at the first success or at any error other than kOutOfMemoryError, and when the levels
    // run out error holds the last attempt's text.
    for (const Text& level : FallbackLevels(preset.level, ladder)) {
      if (attempt(CompressionPreset(level, preset.headerEncryption, processors))) return true;
      if (error != kOutOfMemoryError) return false;
    }
    return false;
  } catch (const std::exception& exception) {
    error = ExceptionText(exception);
    return false;
  }
}

bool ArchiveExtract(TextView archive, TextView password, TextView destination, Text& error,
                    const ArchiveExtractOptions& options) {
  error.clear();
  try {
    // Without an entry list every item of the archive is extracted. The
    // archive is listed first, so that an archive that cannot be read fails
    // with the listing's error; the items then go to the library as an empty
    // list, which it takes as all of them, rather than as thousands of names
    // it would match each item against.
    const std::vector<Text>* entries = options.entries;
    std::vector<Text> listedItems;
    ArchiveListOptions listing;
    listing.passwordCallback = options.passwordCallback;
    // A listing failure returns the listing's error, and no extraction is tried.
    if (!entries && !ArchiveList(archive, password, error, listedItems, listing)) return false;
    const EntryArray entryArray(entries ? *entries : std::vector<Text>());
    const Text archiveText(archive);
    const Text passwordText(password);
    // The destination gets a trailing backslash for both the library and the out-of-process
    // request.
    const Text destinationFolder = WithTrailingBackslash(destination);
    auto attempt = [&] {
      return TryExtract(archiveText, passwordText, destinationFolder, entryArray, options, error);
    };
    if (attempt()) return true;
    // Up to three tries: in this process, again after trimming the working set, then in another
    // process; each later try runs only after the one before failed with kOutOfMemoryError.
    if (error != kOutOfMemoryError) return false;
    TrimWorkingSet();
    if (attempt()) return true;
    // A process already running as the extractor does not start another, so the handoff cannot
    // repeat itself.
    if (error != kOutOfMemoryError || options.context.runningAsExtractor) return false;

    // A fresh process has a whole address space for the decoder.
    ExtractionRequest request;
    request.archive = archiveText;
    request.password = passwordText;
    request.destination = destinationFolder;
    request.withoutPaths = options.withoutPaths;
    request.overwrite = options.overwrite;
    // An empty executablePath in the context means this process's own executable is started.
    const Text executable =
        options.context.executablePath.empty() ? OwnExecutablePath() : options.context.executablePath;
    // The caller's entries pointer is passed on, null when every item is wanted; an empty returned
    // text means success.
    error = ExtractOutOfProcess(executable, request, entries);
    return error.empty();
  } catch (const std::exception& exception) {
    error = ExceptionText(exception);
    return false;
  }
}

bool ArchiveTest(TextView archive, TextView password, Text& error, QvxPasswordCallback passwordCallback,
                 QvxProgressCallback progress) {
  error.clear();
  try {
    // Only the password and progress callbacks are resolved here; with passwordCallback null, the
    // stored password answers the library.
    const ResolvedCallbacks callbacks(password, passwordCallback, progress, nullptr, nullptr, false);
    const Text archiveText(archive);
    const Text passwordText(password);
    if (TestArchive(Wide(archiveText), 0, nullptr, nullptr, 0, Wide(passwordText), callbacks.password,
                    callbacks.progress)) {
      return true;
    }
    error = LastArchiveErrorText();
    return false;
  } catch (const std::exception& exception) {
    error = ExceptionText(exception);
    return false;
  }
}

bool ArchiveDelete(TextView archive, TextView password, Text& error, QvxNameCallback name,
                   QvxProgressCallback progress, const std::vector<Text>& entries) {
  error.clear();
  try {
    const ResolvedCallbacks callbacks(password, nullptr, progress, name, nullptr, false);
    const EntryArray entryArray(entries);
    const Text archiveText(archive);
    const Text passwordText(password);
    if (DeleteFromArchive(Wide(archiveText), 1, entryArray.Record(), nullptr, nullptr, 0,
                          Wide(passwordText), nullptr, callbacks.progress, callbacks.name)) {
      return true;
    }
    error = LastArchiveErrorText();
    return false;
  } catch (const std::exception& exception) {
    error = ExceptionText(exception);
    return false;
  }
}

bool ArchiveList(TextView archive, TextView password, Text& error, std::vector<Text>& paths,
                 const ArchiveListOptions& options) {
  error.clear();
  try {
    // Every requested list, paths included, is emptied before the archive is opened, so a failed
    // listing leaves no earlier results behind.
    for (std::vector<Text>* list : {options.dates, options.packedSizes, options.sizes, options.attributes, &paths}) {
      ClearList(list);
    }
    const Text archiveText = options.normalise ? AbsolutePath(archive) : Text(archive);
    const Text passwordText(password);
    const ResolvedCallbacks callbacks(password, options.passwordCallback, nullptr, nullptr, nullptr, false);
    const QvxListRecord* records = nullptr;
    int32_t count = 0;
    const ListHandle list(OpenListArchive(Wide(archiveText), 0, callbacks.password, nullptr, nullptr, 0,
                                          Wide(passwordText), &records, &count));
    if (!list) {
      error = LastArchiveErrorText();
      return false;
    }
    // Each record adds one element to paths and to every requested list, so the lists stay
    // index-aligned; a date that fails to convert is kept as an empty text.
    for (int32_t i = 0; i < count; ++i) {
      const QvxListRecord& record = records[i];
      paths.push_back(FromWide(record.path));
      if (options.attributes) options.attributes->push_back(IntToText(record.attributes));
      if (options.sizes) options.sizes->push_back(IntToText(static_cast<int64_t>(record.size)));
      if (options.packedSizes) options.packedSizes->push_back(IntToText(static_cast<int64_t>(record.packedSize)));
      if (options.dates) options.dates->push_back(LocalTimeText(record.modified));
    }
    return true;
  } catch (const std::exception& exception) {
    error = ExceptionText(exception);
    return false;
  }
}

}  // namespace quorvex
