// The public interface of the archive library "qvx.lib": a DLL shipped beside
// the engine that reads and writes archives through 7-Zip's own engine
// ("7z.dll", carried inside the library). The engine links its import
// library; plug-in and tool authors may include this header as well.
//
// All functions use the stdcall convention; strings are UTF-16 and
// zero-terminated. A function that fails leaves its reason for
// GetLastArchiveError (per thread).
#pragma once

#include <stdint.h>
#include <windows.h>

#ifdef QVX_ARCHIVE_BUILDING
#define QVX_ARCHIVE_API __declspec(dllexport)
#else
#define QVX_ARCHIVE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Records

// A counted array of item strings. For CreateArchive each string is a path on
// disk: a file, a folder (stored with everything below it) or a folder
// followed by "\*" (everything below the folder). For ExtractArchive and
// DeleteFromArchive each string names archive items: leading backslashes are
// ignored, names compare without regard to case, and "*" and "?" are
// wildcards that match across backslashes; an item is taken when its path or
// the path of a folder it lies in matches ("dir" and "dir\*" both take
// everything below "dir"). An entry that matches no item fails the call
// with QVX_ERROR_NO_SUCH_ITEM before anything is changed.
typedef struct QvxEntries {
  const wchar_t* const* items;
  int32_t count;
} QvxEntries;

// One archive item as OpenListArchive returns it: 48 bytes in both builds.
typedef struct QvxListRecord {
  const wchar_t* path;  // offset 0
#ifndef _WIN64
  uint32_t pathHigh;  // keeps the 64-bit layout in the 32-bit build; always 0
#endif
  uint64_t size;        // offset 8
  uint64_t packedSize;  // offset 16: 0 for items inside a solid block but its first
  uint32_t crc;         // offset 24: CRC-32 of the data, 0 when the archive keeps none
  uint32_t isFolder;    // offset 28: 1 for a folder item
  FILETIME modified;    // offset 32: UTC
  uint32_t attributes;  // offset 40: Windows file attributes
  uint32_t reserved;    // offset 44: 0
} QvxListRecord;

#ifdef __cplusplus
static_assert(sizeof(QvxListRecord) == 48, "the list record is 48 bytes");
#endif

typedef void* QvxListHandle;

// ---------------------------------------------------------------------------
// Callbacks (all optional: pass 0)

// Progress of the whole operation in bytes; itemName is the item being
// worked on (may be empty). Return 1 to continue, 0 to stop (the call then
// fails with QVX_ERROR_CANCELLED).
typedef int32_t(WINAPI* QvxProgressCallback)(const wchar_t* itemName, uint64_t done, uint64_t total);

// Asked when the archive needs a password and none was passed. Write the
// password, zero-terminated, into buffer (QVX_PASSWORD_CAPACITY code units
// including the terminator) and return 1; return 0 when there is none.
#define QVX_PASSWORD_CAPACITY 1024
typedef int32_t(WINAPI* QvxPasswordCallback)(wchar_t* buffer);

// Told each item name as it is added, extracted or deleted; isFolder is 1
// for a folder. The result is ignored (return 1).
typedef int32_t(WINAPI* QvxNameCallback)(const wchar_t* itemName, int32_t isFolder);

// Asked when extraction would replace an existing file. Return
// QVX_OVERWRITE_YES to replace it, anything else (1) to keep it. Without
// this callback existing files are replaced (read-only ones too). A file is
// replaced only once its new data decoded and checked out: it is written to
// a temporary name beside it and renamed into place.
#define QVX_OVERWRITE_YES 4
#define QVX_OVERWRITE_NO 1
typedef int32_t(WINAPI* QvxOverwriteCallback)(const wchar_t* existingPath, uint64_t existingSize,
                                              const FILETIME* existingModified, uint32_t existingAttributes,
                                              const wchar_t* itemPath, uint64_t itemSize,
                                              const FILETIME* itemModified, uint32_t itemAttributes,
                                              int32_t isFolder, void* reserved);

// ---------------------------------------------------------------------------
// Codes

// Archive types of CreateArchive.
#define QVX_TYPE_7Z 0
#define QVX_TYPE_XZ 1     // one file, xz stream
#define QVX_TYPE_TAR 4
#define QVX_TYPE_ZIP 5
#define QVX_TYPE_WIM 6
#define QVX_TYPE_GZIP 130   // one file, gzip stream
#define QVX_TYPE_BZIP2 132  // one file, bzip2 stream

// Update modes of CreateArchive when the archive exists already.
#define QVX_UPDATE_ADD 0     // add new items, replace items of the same name
#define QVX_UPDATE_FRESHEN 1 // add new items, replace an item only by a newer file
#define QVX_UPDATE_CREATE 2  // the archive is made anew from the entries alone

// Error codes of GetLastArchiveError.
#define QVX_ERROR_NONE 0
#define QVX_ERROR_ARGUMENT 1001          // a missing or malformed argument
#define QVX_ERROR_ENGINE 1002            // 7z.dll could not be placed or loaded
#define QVX_ERROR_OPEN 1003              // the archive file cannot be opened
#define QVX_ERROR_NOT_ARCHIVE 1004       // not an archive, or a format not supported
#define QVX_ERROR_WRONG_PASSWORD 1005    // the password does not decrypt the archive
#define QVX_ERROR_DATA 1006              // damaged data
#define QVX_ERROR_CRC 1007               // a checksum does not match
#define QVX_ERROR_METHOD 1008            // a compression method not supported
#define QVX_ERROR_END_OF_ARCHIVE 1009    // the archive ends early
#define QVX_ERROR_WRITE 1010             // an output file or folder cannot be written
#define QVX_ERROR_UNSAFE_PATH 1011       // an item path would leave the destination
#define QVX_ERROR_SWITCH 1012            // an unknown switch or a bad switch value
#define QVX_ERROR_CANCELLED 1013         // a callback asked to stop
#define QVX_ERROR_NO_SUCH_ITEM 1014      // an entry matches no item (or no file on disk)
#define QVX_ERROR_UPDATE 1015            // the archive type cannot be updated that way
#define QVX_ERROR_OUT_OF_PROCESS 1016    // used by the engine: out-of-process extraction failed
#define QVX_ERROR_READ 1017              // a file to compress cannot be read
#define QVX_ERROR_OUT_OF_MEMORY 1018     // out of memory
#define QVX_ERROR_PASSWORD_REQUIRED 1019 // encrypted, and no password given
#define QVX_ERROR_INTERNAL 1020          // an unexpected failure inside the library

// ---------------------------------------------------------------------------
// Functions

// The folder 7z.dll is written to and loaded from (never from the DLL search
// path). Must be called before any other function. The 7z.dll carried inside
// qvx.lib is written there (to a temporary name, then renamed, so processes
// racing for the same folder never see a partial file) when the folder holds
// none or a different one, and loaded by its full path. Another folder given
// later is used from the next call on; a loaded 7z.dll stays loaded.
QVX_ARCHIVE_API void WINAPI Set7zipDllDirectory(const wchar_t* folder);

// Creates or updates an archive. switches: 7-Zip command-line switches
// (-ssw, -mhe, -mmt, -ms, -mhc, -mx, -m<N>=method, -m<N><prop>=value,
// -mb<bond>); an unknown switch, or a property or value the format's handler
// rejects, fails with QVX_ERROR_SWITCH. reserved: 0. A zip archive with a
// password is encrypted with AES-256 unless the switches choose (-mem=...).
// Stream types (xz, gzip, bzip2) take exactly one file and are always made
// anew (QVX_ERROR_UPDATE otherwise). Updating an existing archive of another
// type fails with QVX_ERROR_UPDATE; QVX_UPDATE_FRESHEN compares times at the
// precision the archive keeps. The archive is written to a temporary file
// beside it and renamed into place only when complete: a failed or
// cancelled call leaves the previous archive (or none). A file on disk that
// cannot be read (without -ssw: one open for writing elsewhere) fails the
// call with QVX_ERROR_READ. Returns non-zero on success.
QVX_ARCHIVE_API int32_t WINAPI CreateArchive(const wchar_t* archive, int32_t archiveType,
                                             const QvxEntries* entriesWithFolder, const QvxEntries* plainEntries,
                                             int32_t updateMode, const wchar_t* switches, const wchar_t* password,
                                             QvxProgressCallback progress, QvxNameCallback name, void* reserved);

// Extracts the items matching entries (all items when entries is 0 or
// empty) into destination. withPaths 1 keeps item folders, 0 puts every file
// directly into destination. typeHint: 0 or 1, the type is always detected
// from the content; formats 7-Zip opens only on request (Base64) are taken
// only when the file's extension names them (".b64"), so a text file is
// QVX_ERROR_NOT_ARCHIVE here, in TestArchive and in OpenListArchive.
// Returns non-zero on success.
//
// Safety: every selected item name is checked before anything is written,
// and one unsafe name refuses the whole extraction with
// QVX_ERROR_UNSAFE_PATH, nothing written. Unsafe are absolute paths, drive,
// UNC and "\\?\" prefixes, ".." segments (and segments of only dots and
// spaces), ':' anywhere (alternate streams), reserved device names (CON, PRN,
// AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with or without extension),
// control characters and < > " | ? *, alternate-stream items, items lying
// below a symbolic or hard link item of the archive, and paths through an
// existing junction or symbolic link inside the destination. Link items are
// never created as links: they are written as plain files holding whatever
// 7-Zip gives as their data. Files finished before a failure or cancellation
// stay (complete); the one being written is removed.
QVX_ARCHIVE_API int32_t WINAPI ExtractArchive(const wchar_t* archive, int32_t typeHint, const wchar_t* destination,
                                              const QvxEntries* entries, int32_t withPaths, const wchar_t* password,
                                              QvxPasswordCallback passwordCallback, QvxProgressCallback progress,
                                              QvxNameCallback name, QvxOverwriteCallback overwrite);

// Decodes every item and checks it. The reserved arguments are 0.
QVX_ARCHIVE_API int32_t WINAPI TestArchive(const wchar_t* archive, int32_t typeHint, void* reserved1, void* reserved2,
                                           int32_t reserved3, const wchar_t* password,
                                           QvxPasswordCallback passwordCallback, QvxProgressCallback progress);

// Removes the items matching entries from the archive (rewritten through a
// temporary file beside it, which replaces the archive only when complete).
// An archive with encrypted names keeps them encrypted. The name callback
// is told each removed item. The reserved arguments are 0.
QVX_ARCHIVE_API int32_t WINAPI DeleteFromArchive(const wchar_t* archive, int32_t typeHint, const QvxEntries* entries,
                                                 void* reserved1, void* reserved2, int32_t reserved3,
                                                 const wchar_t* password, QvxPasswordCallback passwordCallback,
                                                 QvxProgressCallback progress, QvxNameCallback name);

// Lists the archive: *first receives an array of *count records that stays
// valid until CloseListArchive. Returns 0 on failure; an archive with
// encrypted names needs the password (QVX_ERROR_PASSWORD_REQUIRED without,
// QVX_ERROR_WRONG_PASSWORD with a wrong one). Items of stream types that keep
// no name are named after the archive without its extension.
QVX_ARCHIVE_API QvxListHandle WINAPI OpenListArchive(const wchar_t* archive, int32_t typeHint,
                                                     QvxPasswordCallback passwordCallback, void* reserved1,
                                                     void* reserved2, int32_t reserved3, const wchar_t* password,
                                                     const QvxListRecord** first, int32_t* count);

QVX_ARCHIVE_API void WINAPI CloseListArchive(QvxListHandle list);

// The error code of this thread's last failed call (QVX_ERROR_NONE after a
// successful one).
QVX_ARCHIVE_API int32_t WINAPI GetLastArchiveError(void);

// Diagnostics: 7-Zip's requests for a single block of memory larger than
// limitBytes fail in this process, as they would on a machine short of
// memory (the call then fails with QVX_ERROR_OUT_OF_MEMORY). 0 lifts the
// limit. Tests use it to exercise the engine's memory fallbacks. It works on
// 7z.dll's import table (malloc, calloc, realloc, _aligned_malloc,
// VirtualAlloc, HeapAlloc, HeapReAlloc), so 7-Zip itself meets the failure.
QVX_ARCHIVE_API void WINAPI SetArchiveMemoryLimit(uint64_t limitBytes);

#ifdef __cplusplus
}
#endif
