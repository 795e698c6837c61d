// The portable rules of "System Restore": the restore point's type codes,
// the status texts, and the description cut to fit its field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/text.h"

namespace quorvex {

// The description field holds 64 bytes in the system's ANSI code page,
// its terminator included.
inline constexpr size_t kRestorePointDescriptionBytes = 64;

// The restore point type of "System Restore" P5 (0 to 3); nothing for a
// number the script format does not define.
std::optional<uint32_t> RestorePointType(int32_t number);

// "" for success, "SAFEMODE", "SEQUENCE", ..., "UNKNOWN" for any other code.
Text RestorePointStatusText(uint32_t status);

// The longest start of description, cut between characters (never inside a
// surrogate pair), whose encoding takes at most capacity - 1 bytes, so the
// terminator fits. encodedBytes gives the byte length of a text in the
// target code page.
Text CutToEncodedCapacity(TextView description, size_t capacity, const std::function<size_t(TextView)>& encodedBytes);

}  // namespace quorvex
