#include "components/component_space.h"

#include "engine/variables.h"

namespace quorvex {
namespace {

// The position after the n-th backslash at or after from, or npos.
size_t AfterBackslashes(TextView path, size_t from, int n) {
  for (size_t position = from; position < path.size(); ++position) {
    if (path[position] == u'\\' && --n == 0) return position + 1;
  }
  return TextView::npos;
}

// "\\server\share\" at the start of path (which begins after its two
// leading backslashes at from), with a backslash added when the share ends
// the path.
Text ShareRoot(TextView path, size_t prefixLength) {
  const size_t end = AfterBackslashes(path, prefixLength, 2);
  if (end != TextView::npos) return Text(path.substr(0, end));
  if (AfterBackslashes(path, prefixLength, 1) == TextView::npos) return Text(path);  // no share named
  return Text(path) + u"\\";
}

bool IsDriveAt(TextView path, size_t position) {
  return path.size() > position + 1 && path[position + 1] == u':' &&
         ((path[position] >= u'A' && path[position] <= u'Z') || (path[position] >= u'a' && path[position] <= u'z'));
}

}  // namespace

Text VolumeRootOf(TextView path) {
  constexpr TextView kLongPrefix = u"\\\\?\\";
  constexpr TextView kLongSharePrefix = u"\\\\?\\UNC\\";
  if (StartsWithIgnoreCase(path, kLongSharePrefix)) return ShareRoot(path, kLongSharePrefix.size());
  if (path.starts_with(kLongPrefix) && IsDriveAt(path, kLongPrefix.size())) {
    return Text(path.substr(0, kLongPrefix.size() + 2)) + u"\\";
  }
  if (path.starts_with(u"\\\\")) return ShareRoot(path, 2);
  if (IsDriveAt(path, 0)) return Text(path.substr(0, 2)) + u"\\";
  return Text(path);
}

std::optional<int64_t> FreeSpace(ComponentSystem& system) {
  const Text target = ExpandVariables(GetVariable(u"TARGETDIR"));
  if (target.empty()) return -1;
  return system.FreeBytes(VolumeRootOf(target));
}

SpaceFigures ComputeSpaceFigures(const ComponentModel& model, ComponentSystem& system, TextView component) {
  SpaceFigures figures;
  figures.componentSize = model.ComponentSize(component);
  figures.requiredSpace = model.RequiredSpace();
  figures.freeSpace = FreeSpace(system);
  if (figures.freeSpace) figures.remainingSpace = SubtractSizes(*figures.freeSpace, figures.requiredSpace);
  return figures;
}

}  // namespace quorvex
