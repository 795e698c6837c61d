// The library's error codes: the per-thread last error and the translation
// of 7-Zip's results into the codes of qvx_archive.h.
#pragma once

#include <cstdint>

#include "archive/seven_zip_headers.h"

namespace quorvex::archive {

void SetArchiveError(int32_t code);
int32_t LastArchiveError();

// A failure HRESULT from 7-Zip (or from our own streams and callbacks) as an
// error code; fallback is used for results that say nothing specific.
int32_t CodeForResult(HRESULT result, int32_t fallback);

// An item's NExtract::NOperationResult as an error code (0 for kOK).
// Decoding errors of an encrypted item mean the password is wrong.
int32_t CodeForOperationResult(Int32 operationResult, bool encrypted);

}  // namespace quorvex::archive
