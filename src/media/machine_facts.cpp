/*
 * Answers the archive wrappers' questions about the machine: which fallback ladder applies, how
 * many processors there are, and trimming the process working set.
 */
#include "media/machine_facts.h"

#include <windows.h>

namespace quorvex {

LadderKind MachineLadderKind() {
#ifdef _WIN64
  return LadderKind::Wow64;
#else
  BOOL underWow64 = FALSE;
  // If the query fails, the 32-bit Windows ladder is assumed.
  if (!IsWow64Process(GetCurrentProcess(), &underWow64)) return LadderKind::Windows32;
  return underWow64 ? LadderKind::Wow64 : LadderKind::Windows32;
#endif
}

unsigned MachineProcessorCount() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

// Passing (SIZE_T)-1 for both sizes asks Windows to remove as many pages as possible from the
// working set.
void TrimWorkingSet() { SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1)); }

}  // namespace quorvex
