// The name of the per-run support folder: "qvx<N>" in the temporary folder,
// N the first number from 1 up for which nothing of that name exists yet.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/text.h"

namespace quorvex {

// Whether a file or folder exists at a full path.
using PathExistsQuery = std::function<bool(TextView path)>;

// The highest number tried: beyond it the temporary folder is hopelessly
// cluttered (or the existence query answers yes to everything).
inline constexpr uint32_t kMaximumSupportFolderNumber = 100000;

// "<temporary folder>qvx<N>\" for the first free N, starting at firstNumber;
// "" when every number up to the maximum is taken. temporaryFolder ends with
// a backslash.
Text ChooseSupportFolder(TextView temporaryFolder, const PathExistsQuery& exists, uint32_t firstNumber = 1);

}  // namespace quorvex
