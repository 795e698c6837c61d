/*
 * Creates the per-run support folder, asking the name chooser for a free number and choosing again
 * when another process creates that name first.
 */
#include "bootstrap/support_folder.h"

#include <windows.h>

#include "bootstrap/support_folder_name.h"
#include "engine/engine_error.h"
#include "platform/wide_text.h"

namespace quorvex {

Text CreateSupportFolder(TextView temporaryFolder) {
  const auto exists = [](TextView path) { return GetFileAttributesW(Wide(LongPathForm(path))) != INVALID_FILE_ATTRIBUTES; };
  Text folder = ChooseSupportFolder(temporaryFolder, exists);
  while (!folder.empty()) {
    if (CreateDirectoryW(Wide(LongPathForm(folder)), nullptr)) return folder;
    // Any error other than an existing name ends the retries, as does an empty name from the
    // chooser; either way the function throws.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    folder = ChooseSupportFolder(temporaryFolder, exists);
  }
  throw EEngineError(u"Unable to create the support folder in " + Text(temporaryFolder));
}

void EmptySupportFolder(TextView folder) { EmptyFolderTree(folder); }

bool RemoveSupportFolder(TextView folder) { return RemoveFolderTree(folder); }

}  // namespace quorvex
