/*
 * Trims trailing backslashes, compares the last folder name case-sensitively with the revision
 * code, and returns the parent with its backslash: "D:\Cache\R1\" and "R1" give "D:\Cache\".
 */
#include "native/engine_cache_paths.h"

namespace quorvex {

std::optional<Text> RootOfRevisionFolder(TextView identFolder, TextView revisionCode) {
  TextView folder = identFolder;
  while (!folder.empty() && folder.back() == u'\\') folder.remove_suffix(1);
  const size_t slash = folder.rfind(u'\\');
  if (slash == TextView::npos || revisionCode.empty() || folder.substr(slash + 1) != revisionCode) return std::nullopt;
  return Text(folder.substr(0, slash + 1));
}

}  // namespace quorvex
