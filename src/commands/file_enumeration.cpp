/*
 * Lists the entries of a pattern by a depth-first walk. EnumerateFiles splits the pattern into
 * folder and mask and hands them to a Scan, whose Folder method makes two passes over each folder:
 * one over all entries to descend into subfolders, one over the mask to collect files. Paths are
 * searched through pathToOpen but stored as written, and the optional observer is asked at each
 * folder and entry whether to stop, after which the scan keeps what it has.
 */
#include "commands/file_enumeration.h"

#include <windows.h>

#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

bool IsFolder(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool IsLink(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool IsDotEntry(const wchar_t* name) {
  // Skips "." and "..", which would otherwise be entered again and never end the recursion.
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

Text NameOf(const WIN32_FIND_DATAW& entry) { return Text(reinterpret_cast<const char16_t*>(entry.cFileName)); }

class Scan {
 public:
  Scan(bool recurse, bool folders, const PathToOpen& pathToOpen, EnumerationObserver* observer)
      : recurse_(recurse), folders_(folders), pathToOpen_(pathToOpen), observer_(observer) {}

  void Folder(const Text& folder, TextView mask) {
    if (Stopped()) return;
    if (observer_ != nullptr) observer_->FolderStarted();
    // Subfolders come from a *.* listing rather than the mask, so a mask such as *.log still
    // descends into every folder.
    DWORD failure = ForEachEntry(folder + u"*.*", [&](const WIN32_FIND_DATAW& entry) {
      if (!IsFolder(entry) || IsDotEntry(entry.cFileName)) return;
      const Text subfolder = folder + NameOf(entry);
      if (recurse_ && !IsLink(entry)) Folder(subfolder + u"\\", mask);
      if (folders_ && !Stopped()) list_.push_back(subfolder);
    });
    // Files are listed only after the subfolder pass succeeded, so an unreadable folder reports
    // one failure, not two.
    if (failure == ERROR_SUCCESS) {
      failure = ForEachEntry(folder + Text(mask), [&](const WIN32_FIND_DATAW& entry) {
        if (IsFolder(entry)) return;
        list_.push_back(folder + NameOf(entry));
        if (observer_ != nullptr) observer_->FileFound(list_.back());
      });
    }
    if (failure != ERROR_SUCCESS && observer_ != nullptr) observer_->ReadFailed(folder, failure);
  }

  std::vector<Text> TakeList() { return std::move(list_); }

 private:
  bool Stopped() {
    // Once set, the stop sticks, and the observer is not asked again.
    if (!stopped_ && observer_ != nullptr && observer_->StopRequested()) stopped_ = true;
    return stopped_;
  }

  // Visits the entries search finds. The system's code when the search
  // failed, ERROR_SUCCESS when it listed everything, matched nothing or was
  // stopped.
  template <typename Visit>
  DWORD ForEachEntry(const Text& search, Visit visit) {
    if (Stopped()) return ERROR_SUCCESS;
    WIN32_FIND_DATAW entry;
    const FindHandle found(FindFirstFileExW(Wide(pathToOpen_(search)), FindExInfoBasic, &entry,
                                            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!found.valid()) return Failure(GetLastError());
    do {
      if (Stopped()) return ERROR_SUCCESS;
      visit(entry);
    } while (FindNextFileW(found.get(), &entry));
    // FindNextFileW has ended: ERROR_NO_MORE_FILES for a full listing, any other code for a
    // listing cut short, whose entries already visited stay in the list.
    return Failure(GetLastError());
  }

  // A folder or mask that matches nothing, or the end of a listing, is no
  // failure.
  static DWORD Failure(DWORD error) {
    const bool nothingMore =
        error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return nothingMore ? ERROR_SUCCESS : error;
  }

  bool recurse_;
  bool folders_;
  // A reference: the PathToOpen given to EnumerateFiles must outlive the Scan, which it does
  // within that call.
  const PathToOpen& pathToOpen_;
  EnumerationObserver* observer_;
  bool stopped_ = false;
  std::vector<Text> list_;
};

// The folder part of a pattern: up to and including its last backslash or
// colon, with a trailing backslash; "" for a bare mask (the current folder).
Text FolderPart(TextView pattern) {
  const size_t end = pattern.find_last_of(u"\\:");
  if (end == TextView::npos) return Text();
  Text folder(pattern.substr(0, end + 1));
  if (folder.back() != u'\\') folder += u'\\';
  return folder;
}

TextView MaskPart(TextView pattern) {
  const size_t end = pattern.find_last_of(u"\\:");
  return end == TextView::npos ? pattern : pattern.substr(end + 1);
}

}  // namespace

std::vector<Text> EnumerateFiles(TextView pattern, bool recurse, bool folders, const PathToOpen& pathToOpen,
                                 EnumerationObserver* observer) {
  Scan scan(recurse, folders, pathToOpen, observer);
  scan.Folder(FolderPart(pattern), MaskPart(pattern));
  return scan.TakeList();
}

}  // namespace quorvex
