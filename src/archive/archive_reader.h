// Opening an archive file for reading and reading its items' properties.
#pragma once

#include <cstdint>
#include <string>

#include "archive/operation_state.h"
#include "archive/seven_zip_engine.h"

namespace quorvex::archive {

struct ReadSession {
  const SevenZipEngine* engine = nullptr;
  CMyComPtr<IInStream> stream;
  OpenedArchive opened;
  std::wstring archivePath;
  std::wstring defaultItemName;  // for stream formats that keep no name

  IInArchive* archive() const { return opened.archive; }
  ~ReadSession() {
    if (opened.archive) opened.archive->Close();
  }
};

struct ItemInfo {
  std::wstring path;  // as stored, '/' turned into '\'
  bool isFolder = false;
  uint64_t size = 0;
  uint64_t packedSize = 0;
  uint32_t crc = 0;
  FILETIME modified{};
  uint32_t attributes = 0;  // Windows attributes only
  bool hasAttributes = false;
  bool encrypted = false;
  bool isLink = false;       // symbolic or hard link
  bool isAltStream = false;  // an alternate data stream of another item
};

// Opens the archive at path through the engine. Returns QVX_ERROR_NONE or the
// code of the failure (engine, open, not an archive, password required or
// wrong, out of memory, damaged headers, early end).
int32_t OpenArchiveFile(const wchar_t* path, PasswordSource& password, ReadSession& session);

// Reads the item's properties. A property the format does not keep stays at
// its default; one the handler fails to give (its GetProperty fails) leaves
// the item half-read, and the result is then QVX_ERROR_OUT_OF_MEMORY or
// QVX_ERROR_DATA; QVX_ERROR_NONE otherwise.
[[nodiscard]] int32_t ReadItem(const ReadSession& session, UInt32 index, ItemInfo& item);

}  // namespace quorvex::archive
