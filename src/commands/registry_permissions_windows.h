// Taking over a registry key's security so that a deletion the key's access
// rules would refuse can go ahead: the current user becomes the key's owner
// and receives full access. The saved owner and access rules can be put back
// afterwards.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "commands/connected_root_windows.h"

namespace quorvex {

class KeyPermissionOverride {
 public:
  // Overrides the security of subKey below root, opened with viewFlag (the
  // registry view). When ownership is needed to read or change the security
  // it is taken first. Overridden() is false when nothing could be changed.
  KeyPermissionOverride(HKEY root, const wchar_t* subKey, REGSAM viewFlag);
  KeyPermissionOverride(const KeyPermissionOverride&) = delete;
  KeyPermissionOverride& operator=(const KeyPermissionOverride&) = delete;

  bool Overridden() const { return overridden_; }

  // Writes the saved owner and access rules back to the key.
  void Restore();

 private:
  RegistryKey key_;  // held open for changing owner and access until Restore
  std::vector<uint8_t> saved_;
  bool overridden_ = false;
};

}  // namespace quorvex
