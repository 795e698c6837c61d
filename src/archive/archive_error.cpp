/*
 * Keeps the last archive error code for each thread and turns 7-Zip results into the codes of
 * qvx_archive.h. SetArchiveError and LastArchiveError share one thread_local value, so a failure
 * on one thread never overwrites another thread's code. The two translation functions keep no
 * state and only map values.
 */
#include "archive/archive_error.h"

#include "archive/qvx_archive.h"

namespace quorvex::archive {
namespace {
// Each thread starts at QVX_ERROR_NONE and keeps its value until it sets another.
thread_local int32_t lastError = QVX_ERROR_NONE;
}

void SetArchiveError(int32_t code) { lastError = code; }
int32_t LastArchiveError() { return lastError; }

// Cases are grouped by effect: both out-of-memory forms share one code, and disk full, write fault
// and access denied all count as write errors. Any result not listed returns the caller's
// fallback, so E_FAIL gives whatever fallback the caller passed.
int32_t CodeForResult(HRESULT result, int32_t fallback) {
  switch (result) {
    case S_OK:
      return QVX_ERROR_NONE;
    case E_OUTOFMEMORY:
    case HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY):
      return QVX_ERROR_OUT_OF_MEMORY;
    case E_ABORT:
      return QVX_ERROR_CANCELLED;
    case E_NOTIMPL:
      return QVX_ERROR_METHOD;
    case HRESULT_FROM_WIN32(ERROR_DISK_FULL):
    case HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL):
    case HRESULT_FROM_WIN32(ERROR_WRITE_FAULT):
    case HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED):
      return QVX_ERROR_WRITE;
    case HRESULT_FROM_WIN32(ERROR_READ_FAULT):
    case HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION):
    case HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION):
      return QVX_ERROR_READ;
    // S_FALSE passes SUCCEEDED, but here it means the data was not as expected, so it is not read
    // as success.
    case S_FALSE:
      return QVX_ERROR_DATA;
    default:
      return fallback;
  }
}

int32_t CodeForOperationResult(Int32 operationResult, bool encrypted) {
  using namespace NArchive::NExtract::NOperationResult;
  switch (operationResult) {
    case kOK:
    case kDataAfterEnd:  // the item itself decoded completely and checked out
      return QVX_ERROR_NONE;
    case kUnsupportedMethod:
      return QVX_ERROR_METHOD;
    case kDataError:
    case kHeadersError:
      // For an encrypted item, data, header and CRC failures are all reported as a wrong password.
      return encrypted ? QVX_ERROR_WRONG_PASSWORD : QVX_ERROR_DATA;
    case kCRCError:
      return encrypted ? QVX_ERROR_WRONG_PASSWORD : QVX_ERROR_CRC;
    case kUnavailable:
    case kUnexpectedEnd:
      return QVX_ERROR_END_OF_ARCHIVE;
    case kIsNotArc:
      return QVX_ERROR_NOT_ARCHIVE;
    case kWrongPassword:
      return QVX_ERROR_WRONG_PASSWORD;
    // Results not listed count as damaged data.
    default:
      return QVX_ERROR_DATA;
  }
}

}  // namespace quorvex::archive
