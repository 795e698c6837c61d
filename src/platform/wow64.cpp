/*
 * Answers bitness questions as a 32-bit engine would. The x86_64 build counts as 64-bit Windows
 * without asking; the i686 build asks IsWow64Process, and a failed query counts as not under
 * WOW64.
 */
#include "platform/wow64.h"

#include <windows.h>

namespace quorvex {
namespace {

constexpr bool kNative64BitProcess = sizeof(void*) == 8;

bool OnSixtyFourBitWindows() { return kNative64BitProcess || RunningUnderWow64(); }

}  // namespace

bool RunningUnderWow64() {
  if constexpr (kNative64BitProcess) {
    return false;
  } else {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
  }
}

bool Uses32BitViews(BitnessMode mode) { return OnSixtyFourBitWindows() && mode == BitnessMode::Win32; }

uint32_t SelectedRegistryAccessFlag(BitnessMode mode) {
  if (!OnSixtyFourBitWindows()) return 0;
  return mode == BitnessMode::Win32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

// On 64-bit Windows the default is the 32-bit registry view; on 32-bit Windows no flag is added.
uint32_t DefaultRegistryAccessFlag() { return OnSixtyFourBitWindows() ? KEY_WOW64_32KEY : 0; }

}  // namespace quorvex
