// The bitness the script asked for with "Set 64 Bit Mode", and the registry
// and file-system views in force on the script thread because of it. The
// scoped helpers (registry_view.h, fs_redirection.h) change and restore the
// views; the engine keeps one of these for the run.
#pragma once

#include <cstdint>

namespace quorvex {

enum class BitnessMode { Win32, X64, IA64 };

struct BitnessView {
  BitnessMode mode = BitnessMode::Win32;
  // The access flag every registry key a command opens adds to its mask:
  // KEY_WOW64_32KEY (0x200) until a command selects the view of its bitness
  // mode (registry_view.h).
  uint32_t registryAccessFlag = 0x0200;
  // Whether the script thread has file-system redirection turned off
  // (fs_redirection.h).
  bool fsRedirectionOff = false;
};

}  // namespace quorvex
