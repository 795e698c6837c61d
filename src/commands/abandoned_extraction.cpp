/*
 * Deletes the temporary files one process left below an extraction destination, walking folders
 * recursively. A file matches only if it ends with the suffix and the part after its stem's last
 * dot starts with that process's marker. Each match is counted as removed, scheduled for removal
 * at restart, or left.
 */
#include "commands/abandoned_extraction.h"

#include <windows.h>

#include <cwchar>

#include "media/entry_list.h"
#include "platform/find_handle.h"
#include "platform/wide_text.h"

namespace quorvex {

namespace {

constexpr TextView kTemporarySuffix = u".qvxtmp";

// The part of a temporary name that marks this process's files:
// ".<process id>-".
Text ProcessMarker(uint32_t processId) {
  wchar_t marker[16];
  // The process id is written in lowercase hexadecimal: id 4660 gives ".1234-".
  std::swprintf(marker, 16, L".%lx-", static_cast<unsigned long>(processId));
  return FromWide(marker);
}

// "<target>.<process id>-<thread id>-<counter>.qvxtmp": the last dot before
// the suffix starts the process's marker.
bool IsTemporaryOfProcess(TextView name, TextView processMarker) {
  if (!name.ends_with(kTemporarySuffix)) return false;
  const TextView stem = name.substr(0, name.size() - kTemporarySuffix.size());
  const size_t dot = stem.rfind(u'.');
  // Example: "a.txt.1234-7-3.qvxtmp" has the stem "a.txt.1234-7-3", whose last dot starts
  // ".1234-7-3" and so matches marker ".1234-". A dot at 0 means no target name.
  return dot != TextView::npos && dot > 0 && stem.substr(dot).starts_with(processMarker);
}

bool IsDotFolder(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

void RemoveFrom(const Text& folder, const Text& processMarker, AbandonedFiles& removed) {
  WIN32_FIND_DATAW found{};
  const Text pattern = WithTrailingBackslash(folder) + u"*";
  const FindHandle find(FindFirstFileW(Wide(pattern), &found));
  if (!find.valid()) return;
  do {
    // Skipping these entries keeps the walk from revisiting the folder itself or its parent.
    if (IsDotFolder(found.cFileName)) continue;
    const Text path = WithTrailingBackslash(folder) + FromWide(found.cFileName);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A link inside the destination is not the library's: it never
      // writes through one.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveFrom(path, processMarker, removed);
      continue;
    }
    if (!IsTemporaryOfProcess(FromWide(found.cFileName), processMarker)) continue;
    // Clearing the attributes lets a read-only temporary file be deleted.
    SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileW(Wide(path))) {
      ++removed.removed;
    } else if (MoveFileExW(Wide(path), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
      ++removed.removedAtRestart;
    } else {
      ++removed.left;
    }
  } while (FindNextFileW(find.get(), &found));
}

}  // namespace

AbandonedFiles RemoveAbandonedExtractionFiles(TextView destination, uint32_t processId) {
  AbandonedFiles removed;
  Text folder(destination);
  while (folder.size() > 1 && folder.back() == u'\\') folder.pop_back();
  if (!folder.empty()) RemoveFrom(folder, ProcessMarker(processId), removed);
  return removed;
}

}  // namespace quorvex
