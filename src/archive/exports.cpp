// The exported functions of qvx.lib: argument checks, the per-thread error,
// and nothing escaping as an exception.
#include <memory>
#include <new>

#include "archive/archive_error.h"
#include "archive/engine_placement.h"
#include "archive/memory_limit.h"
#include "archive/operations.h"
#include "archive/qvx_archive.h"

using namespace quorvex::archive;

namespace {

// Stores code as the last error, then returns 1 for success and 0 for any failure.
int32_t Finish(int32_t code) {
  SetArchiveError(code);
  return code == QVX_ERROR_NONE ? 1 : 0;
}

// Maps every exception to an error code so none crosses the C boundary; bad_alloc gets its own
// code.
template <typename Operation>
int32_t Guarded(Operation operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return QVX_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return QVX_ERROR_INTERNAL;
  }
}

}  // namespace

extern "C" {

QVX_ARCHIVE_API void WINAPI Set7zipDllDirectory(const wchar_t* folder) {
  try {
    // A null folder becomes empty, which AcquireEngine later reports as no folder set.
    SetEngineFolder(folder ? folder : L"");
    SetArchiveError(QVX_ERROR_NONE);
  } catch (...) {
    SetArchiveError(QVX_ERROR_INTERNAL);
  }
}

// The trailing unnamed pointer is accepted and ignored.
QVX_ARCHIVE_API int32_t WINAPI CreateArchive(const wchar_t* archive, int32_t archiveType,
                                             const QvxEntries* entriesWithFolder, const QvxEntries* plainEntries,
                                             int32_t updateMode, const wchar_t* switches, const wchar_t* password,
                                             QvxProgressCallback progress, QvxNameCallback name, void*) {
  // The request is built inside the guarded lambda, so an allocation failure while copying the
  // entries becomes an error code too.
  return Finish(Guarded([&] {
    CreateRequest request;
    request.archive = archive;
    request.type = archiveType;
    request.withFolder = EntryList(entriesWithFolder);
    request.plain = EntryList(plainEntries);
    request.updateMode = updateMode;
    request.switches = switches;
    request.password = password;
    request.progress = progress;
    request.name = name;
    return CreateItems(request);
  }));
}

// The unnamed int32_t parameter is ignored.
QVX_ARCHIVE_API int32_t WINAPI ExtractArchive(const wchar_t* archive, int32_t, const wchar_t* destination,
                                              const QvxEntries* entries, int32_t withPaths, const wchar_t* password,
                                              QvxPasswordCallback passwordCallback, QvxProgressCallback progress,
                                              QvxNameCallback name, QvxOverwriteCallback overwrite) {
  return Finish(Guarded([&] {
    ExtractRequest request;
    request.archive = archive;
    request.destination = destination;
    request.entries = EntryList(entries);
    request.withPaths = withPaths != 0;
    request.password = password;
    request.passwordCallback = passwordCallback;
    request.progress = progress;
    request.name = name;
    request.overwrite = overwrite;
    return ExtractItems(request);
  }));
}

QVX_ARCHIVE_API int32_t WINAPI TestArchive(const wchar_t* archive, int32_t, void*, void*, int32_t,
                                           const wchar_t* password, QvxPasswordCallback passwordCallback,
                                           QvxProgressCallback progress) {
  return Finish(Guarded([&] { return TestItems(archive, password, passwordCallback, progress); }));
}

QVX_ARCHIVE_API int32_t WINAPI DeleteFromArchive(const wchar_t* archive, int32_t, const QvxEntries* entries, void*,
                                                 void*, int32_t, const wchar_t* password,
                                                 QvxPasswordCallback passwordCallback, QvxProgressCallback progress,
                                                 QvxNameCallback name) {
  return Finish(Guarded([&] {
    DeleteRequest request;
    request.archive = archive;
    request.entries = EntryList(entries);
    request.password = password;
    request.passwordCallback = passwordCallback;
    request.progress = progress;
    request.name = name;
    return DeleteItems(request);
  }));
}

QVX_ARCHIVE_API QvxListHandle WINAPI OpenListArchive(const wchar_t* archive, int32_t,
                                                     QvxPasswordCallback passwordCallback, void*, void*, int32_t,
                                                     const wchar_t* password, const QvxListRecord** first,
                                                     int32_t* count) {
  // Outputs are cleared first so that every failure leaves them null and zero.
  if (first) *first = nullptr;
  if (count) *count = 0;
  std::unique_ptr<ListResult> list;
  const int32_t code = Guarded([&] {
    // Missing output pointers are rejected inside Guarded so that the code still passes through
    // Finish.
    if (!first || !count) return QVX_ERROR_ARGUMENT;
    list = std::make_unique<ListResult>();
    return ListItems(archive, password, passwordCallback, *list);
  });
  // On success first points into the list's own records vector, which stays valid until
  // CloseListArchive deletes it; an empty list gives nullptr.
  if (!Finish(code)) return nullptr;
  *first = list->records.empty() ? nullptr : list->records.data();
  *count = static_cast<int32_t>(list->records.size());
  // Ownership of the ListResult passes to the caller as the handle.
  return list.release();
}

// Deleting a null handle does nothing.
QVX_ARCHIVE_API void WINAPI CloseListArchive(QvxListHandle list) { delete static_cast<ListResult*>(list); }

QVX_ARCHIVE_API int32_t WINAPI GetLastArchiveError(void) { return LastArchiveError(); }

QVX_ARCHIVE_API void WINAPI SetArchiveMemoryLimit(uint64_t limitBytes) { SetMemoryLimit(limitBytes); }

}  // extern "C"
