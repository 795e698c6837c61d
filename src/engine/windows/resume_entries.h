// The resume value a reboot command leaves under the Run and RunOnce keys,
// removed when the setup starts again.
#pragma once

#include "platform/text.h"

namespace quorvex {

inline constexpr wchar_t kRunKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunOnceKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Deletes the value named valueName from the RunOnce and Run keys of
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Both registry views are cleaned,
// since the reboot command wrote the value in the view of the bitness mode
// it ran in. A key that is missing or denied is passed over. Returns how
// many values were deleted.
int DeleteResumeEntries(TextView valueName);

}  // namespace quorvex
