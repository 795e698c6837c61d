// Taking over a file's or folder's security so that the engine may open or
// delete it although its access rules refuse: the current user becomes the
// owner and receives full access (OverridePermissions). The owner and access
// rules it had can be put back afterwards (RestorePermissions).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace quorvex {

// What OverridePermissions saved of one file or folder.
class SavedPermissions {
 public:
  // Whether the current user was given full access.
  bool Overridden() const { return overridden_; }

 private:
  friend SavedPermissions OverridePermissions(const Text& path);
  friend void RestorePermissions(const SavedPermissions& saved);

  Text path_;
  std::vector<uint8_t> descriptor_;  // owner and access rules before; empty when they could not be read
  bool overridden_ = false;
};

// Reads and keeps the owner and access rules of path, then makes the current
// user its owner with full access. The backup, restore and take-ownership
// privileges are switched on for the duration where the process holds them;
// without them, ownership is taken first when the rules refuse even reading
// them. Nothing is changed when the rules cannot be read.
SavedPermissions OverridePermissions(const Text& path);

// Writes the saved owner and access rules back; nothing when none were
// saved.
void RestorePermissions(const SavedPermissions& saved);

}  // namespace quorvex
