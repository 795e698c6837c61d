#include "wizard/target_folder.h"

#include <algorithm>

namespace quorvex {
namespace {

Text WithBackslash(TextView folder) {
  Text result(folder);
  if (!result.empty() && result.back() != u'\\') result += u'\\';
  return result;
}

// The folder above folder (which ends with a backslash), with its backslash;
// the folder itself when there is none above it.
Text ParentFolder(const Text& folder) {
  const size_t last = folder.find_last_of(u'\\', folder.size() >= 2 ? folder.size() - 2 : 0);
  if (folder.size() < 2 || last == Text::npos) return folder;
  return folder.substr(0, last + 1);
}

}  // namespace

Text NearestExistingFolder(TextView folder, const FolderExistsTest& exists) {
  Text current = WithBackslash(folder);
  while (!current.empty() && !exists(current)) {
    const Text parent = ParentFolder(current);
    if (parent == current) break;
    current = parent;
  }
  return current;
}

Text TargetTail(TextView target, const FolderExistsTest& exists) {
  if (target.empty()) return {};
  const Text full = WithBackslash(target);
  // With nothing existing the walk ends at the root, and the tail is all below it.
  const Text existing = NearestExistingFolder(full, exists);
  return full.substr(std::min(existing.size(), full.size()));
}

Text PickedTargetFolder(TextView picked, TextView target, TextView tail) {
  const Text pickedFolder = WithBackslash(picked);
  if (!target.empty() && StartsWithIgnoreCase(WithBackslash(target), pickedFolder)) return Text(target);
  return pickedFolder + Text(tail);
}

}  // namespace quorvex
