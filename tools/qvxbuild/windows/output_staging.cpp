/*
 * Manages a hidden, randomly named staging folder inside the output folder, where outputs are
 * written and then moved into place by rename. The constructor creates the output folder and the
 * staging folder with its scratch subfolder. Commit moves each named output across, first parking
 * any existing output of that name in a "~previous" subfolder so that it can be restored. The
 * destructor deletes the staging folder, which by then holds any parked old outputs and the
 * scratch files. It also removes an output folder it created, but only when nothing was committed.
 */
#include "qvxbuild/windows/output_staging.h"

#include <windows.h>

#include "platform/wide_text.h"
#include "qvxbuild/core/random_source.h"
#include "qvxbuild/windows/file_operations.h"

namespace quorvex::builder {
namespace {

// With flags 0 the move fails instead of replacing an existing target, and it stays within one
// volume. That holds here because the staging folder sits inside the output folder.
bool MoveAside(const Text& from, const Text& to, Text& error) {
  if (MoveFileExW(Wide(from), Wide(to), 0)) return true;
  error = u"cannot move \"" + from + u"\" to \"" + to + u"\": " + SystemMessage(GetLastError());
  return false;
}

}  // namespace

OutputStaging::OutputStaging(const Text& outputFolder, Text& error) {
  outputFolder_ = WindowsPath(outputFolder);
  if (!outputFolder_.empty() && outputFolder_.back() != u'\\') outputFolder_ += u'\\';
  // Recorded before CreateFolders, so the destructor knows whether this object created the folder.
  madeOutputFolder_ = !FolderExists(outputFolder_);
  if (!CreateFolders(outputFolder_, error)) return;
  SystemRandomSource random;
  // Characters 1 to 8 of the new GUID text give each build its own folder name beside the outputs.
  const Text folder = outputFolder_ + u".qvxbuild-" + NewGuidText(random).substr(1, 8);
  if (!CreateDirectoryW(Wide(folder), nullptr)) {
    error = u"cannot create the folder \"" + folder + u"\": " + SystemMessage(GetLastError());
    return;
  }
  SetFileAttributesW(Wide(folder), FILE_ATTRIBUTE_HIDDEN);
  folder_ = folder + u"\\";
  // If the scratch folder cannot be made, folder_ is cleared again, so Valid() is false and the
  // destructor leaves the output folder's contents alone.
  if (!CreateFolders(ScratchFolder(), error)) {
    RemoveTree(folder);
    folder_.clear();
  }
}

OutputStaging::~OutputStaging() {
  // The trailing backslash is cut so that RemoveTree gets a plain folder path.
  if (Valid()) RemoveTree(folder_.substr(0, folder_.size() - 1));
  // Only an empty folder is removed.
  if (madeOutputFolder_ && !committed_) RemoveDirectoryW(Wide(outputFolder_.substr(0, outputFolder_.size() - 1)));
}

bool OutputStaging::Commit(const std::vector<Text>& names, Text& error) {
  const Text previous = folder_ + u"~previous\\";
  if (!CreateFolders(previous, error)) return false;
  struct Step {
    Text name;
    bool hadPrevious;
  };
  std::vector<Step> done;
  // Undoes the completed steps in reverse order. Each new output goes back into staging, then the
  // parked earlier output returns to its place. Failures here are ignored.
  auto undo = [&]() {
    for (auto step = done.rbegin(); step != done.rend(); ++step) {
      Text ignored;
      MoveAside(outputFolder_ + step->name, folder_ + step->name, ignored);
      if (step->hadPrevious) MoveAside(previous + step->name, outputFolder_ + step->name, ignored);
    }
  };
  for (const Text& name : names) {
    const Text target = outputFolder_ + name;
    const bool hadPrevious = PathExists(target);
    if (hadPrevious && !MoveAside(target, previous + name, error)) {
      undo();
      return false;
    }
    if (!MoveAside(folder_ + name, target, error)) {
      Text ignored;
      // The failed name's parked output is restored first, because it is not yet in done.
      if (hadPrevious) MoveAside(previous + name, target, ignored);
      undo();
      return false;
    }
    done.push_back(Step{name, hadPrevious});
  }
  committed_ = true;
  return true;
}

}  // namespace quorvex::builder
