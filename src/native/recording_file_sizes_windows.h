// The Windows measurement of the files "Copy/Move Local Files" will copy,
// taken when the command is recorded in delayed mode.
#pragma once

#include "native/native_apply_services.h"

namespace quorvex {

RecordingFileSizes& WindowsRecordingFileSizes();

}  // namespace quorvex
