// OpenListArchive: one 48-byte record per item, its strings owned by the
// list handle.
#include "archive/archive_reader.h"
#include "archive/operations.h"

namespace quorvex::archive {

int32_t ListItems(const wchar_t* archive, const wchar_t* passwordText, QvxPasswordCallback passwordCallback,
                  ListResult& result) {
  if (!archive || !*archive) return QVX_ERROR_ARGUMENT;
  PasswordSource password(passwordText, passwordCallback);
  ReadSession session;
  // A nonzero code from opening, or from any ReadItem below, is returned unchanged; result may
  // then hold partly filled entries.
  if (const int32_t code = OpenArchiveFile(archive, password, session)) return code;
  UInt32 count = 0;
  if (session.archive()->GetNumberOfItems(&count) != S_OK) return QVX_ERROR_DATA;
  // Both vectors get their final size before the loop, so index i fills the same item in both.
  result.paths.resize(count);
  result.records.resize(count);
  for (UInt32 i = 0; i < count; ++i) {
    ItemInfo item;
    if (const int32_t code = ReadItem(session, i, item)) return code;
    result.paths[i] = std::move(item.path);
    QvxListRecord& record = result.records[i];
    // Reset first, so every field not copied below, path included, starts zeroed.
    record = QvxListRecord{};
    record.size = item.size;
    record.packedSize = item.packedSize;
    record.crc = item.crc;
    record.isFolder = item.isFolder ? 1 : 0;
    record.modified = item.modified;
    record.attributes = item.attributes;
  }
  // Pointers last: the strings no longer move.
  for (UInt32 i = 0; i < count; ++i) result.records[i].path = result.paths[i].c_str();
  return QVX_ERROR_NONE;
}

}  // namespace quorvex::archive
