// SelectRegistryView: while it lives, the engine's registry access flag is
// that of the bitness mode (KEY_WOW64_32KEY in "Win32" mode on 64-bit
// Windows, KEY_WOW64_64KEY in "x64" and "ia64"); when it ends, on every path,
// the flag goes back to what it was (ResetRegistryView).
#pragma once

#include <cstdint>

#include "platform/bitness_view.h"

namespace quorvex {

class SelectRegistryView {
 public:
  explicit SelectRegistryView(BitnessView& view);
  ~SelectRegistryView();
  SelectRegistryView(const SelectRegistryView&) = delete;
  SelectRegistryView& operator=(const SelectRegistryView&) = delete;

  // samDesired with the selected view's flag added, for RegOpenKeyExW and
  // RegCreateKeyExW.
  uint32_t Access(uint32_t samDesired) const { return samDesired | view_.registryAccessFlag; }

 private:
  BitnessView& view_;
  uint32_t previous_;
};

}  // namespace quorvex
