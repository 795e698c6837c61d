/*
 * Picks a per-user folder for the archive library's engine file. ArchiveLibraryFolder only
 * computes the path; PrepareArchiveLibraryFolder also creates the folder, may delete an old
 * "7z.dll" and hands the folder to the library.
 */
#include "media/archive_library_folder.h"

#include <windows.h>

#include <shlobj.h>

#include "archive/qvx_archive.h"
#include "media/entry_list.h"
#include "platform/wide_text.h"

namespace quorvex {

namespace {

Text SpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // An empty path counts as a failure, so the caller moves on to the next folder.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) || path[0] == L'\0') return Text();
  return FromWide(path);
}

Text ApplicationDataFolder() {
  for (const int csidl : {CSIDL_LOCAL_APPDATA, CSIDL_APPDATA}) {
    const Text folder = SpecialFolder(csidl);
    if (!folder.empty()) return folder;
  }
  const Text desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
  // Used only when neither application-data folder is known: "Application Data" in the desktop's
  // parent folder.
  return WithTrailingBackslash(FolderOfPath(desktop)) + u"Application Data";
}

}  // namespace

Text ArchiveLibraryFolder() { return WithTrailingBackslash(WithTrailingBackslash(ApplicationDataFolder()) + u"DORIV"); }

Text PrepareArchiveLibraryFolder(LeftEngine leftEngine) {
  const Text folder = ArchiveLibraryFolder();
  CreateDirectoryW(Wide(folder), nullptr);
  if (leftEngine == LeftEngine::Remove) DeleteFileW(Wide(folder + u"7z.dll"));
  Set7zipDllDirectory(Wide(folder));
  return folder;
}

}  // namespace quorvex
