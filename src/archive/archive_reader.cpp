#include "archive/archive_reader.h"

#include "archive/archive_error.h"
#include "archive/engine_placement.h"
#include "archive/file_streams.h"
#include "archive/item_names.h"
#include "platform/prop_variant.h"

namespace quorvex::archive {
namespace {

// Reads the properties of one item, keeping the first failure of the
// handler: a property the format does not keep comes back empty, which is
// no failure.
class PropertyReader {
 public:
  PropertyReader(IInArchive* archive, UInt32 index) : archive_(archive), index_(index) {}

  // Fills value; false when the property is missing or failed.
  bool Read(PROPID id, PropVariant& value) {
    const HRESULT result = archive_->GetProperty(index_, id, &value);
    if (FAILED(result)) {
      if (SUCCEEDED(failure_)) failure_ = result;
      return false;
    }
    return value->vt != VT_EMPTY;
  }

  bool UInt64(PROPID id, uint64_t& value) {
    PropVariant v;
    if (!Read(id, v)) return false;
    switch (v->vt) {
      case VT_UI8: value = v->uhVal.QuadPart; return true;
      case VT_UI4: value = v->ulVal; return true;
      case VT_UI2: value = v->uiVal; return true;
      case VT_I8: value = static_cast<uint64_t>(v->hVal.QuadPart); return true;
      default: return false;
    }
  }

  bool Bool(PROPID id) {
    PropVariant v;
    return Read(id, v) && v->vt == VT_BOOL && v->boolVal != VARIANT_FALSE;
  }

  std::wstring String(PROPID id) {
    PropVariant v;
    if (!Read(id, v) || v->vt != VT_BSTR || !v->bstrVal) return {};
    return v->bstrVal;
  }

  HRESULT failure() const { return failure_; }

 private:
  IInArchive* archive_;
  UInt32 index_;
  HRESULT failure_ = S_OK;
};

std::wstring ExtensionOf(const std::wstring& archivePath) {
  const size_t slash = archivePath.find_last_of(L"\\/");
  const size_t dot = archivePath.find_last_of(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  return archivePath.substr(dot + 1);
}

std::wstring DefaultItemName(const std::wstring& archivePath) {
  const size_t slash = archivePath.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? archivePath : archivePath.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot == std::wstring::npos || dot == 0) return name + L"~";
  const std::wstring extension = name.substr(dot + 1);
  for (const wchar_t* tarLike : {L"tgz", L"tbz", L"tbz2", L"txz", L"tpz"})
    if (SameName(extension, tarLike)) return name.substr(0, dot) + L".tar";
  return name.substr(0, dot);
}

}  // namespace

int32_t OpenArchiveFile(const wchar_t* path, PasswordSource& password, ReadSession& session) {
  std::wstring reason;
  session.engine = AcquireEngine(reason);
  if (!session.engine) return QVX_ERROR_ENGINE;
  session.archivePath = path;
  session.defaultItemName = DefaultItemName(session.archivePath);
  InFileStream* file = InFileStream::Open(session.archivePath, FILE_SHARE_READ | FILE_SHARE_DELETE);
  if (!file) return QVX_ERROR_OPEN;
  session.stream = static_cast<IInStream*>(file);
  CMyComPtr<IArchiveOpenCallback> callback = new OpenCallback(password);
  HRESULT result;
  try {
    result = OpenArchiveByContent(*session.engine, session.stream, callback, session.opened,
                                  ExtensionOf(session.archivePath));
  } catch (...) {
    result = E_FAIL;
  }
  if (result != S_OK) {
    if (password.missing()) return QVX_ERROR_PASSWORD_REQUIRED;
    if (password.requested()) return QVX_ERROR_WRONG_PASSWORD;
    if (result == S_FALSE) return QVX_ERROR_NOT_ARCHIVE;
    return CodeForResult(result, QVX_ERROR_NOT_ARCHIVE);
  }
  PropVariant flags;
  if (session.archive()->GetArchiveProperty(kpidErrorFlags, &flags) == S_OK && flags->vt == VT_UI4) {
    const UInt32 errors = flags->ulVal;
    if (errors & kpv_ErrorFlags_EncryptedHeadersError)
      return password.requested() && !password.missing() ? QVX_ERROR_WRONG_PASSWORD : QVX_ERROR_PASSWORD_REQUIRED;
    if (errors & kpv_ErrorFlags_IsNotArc) return QVX_ERROR_NOT_ARCHIVE;
    if (errors & kpv_ErrorFlags_UnexpectedEnd) return QVX_ERROR_END_OF_ARCHIVE;
    if (errors & (kpv_ErrorFlags_HeadersError | kpv_ErrorFlags_DataError)) return QVX_ERROR_DATA;
    if (errors & kpv_ErrorFlags_CrcError) return QVX_ERROR_CRC;
    if (errors & kpv_ErrorFlags_UnsupportedMethod) return QVX_ERROR_METHOD;
  }
  return QVX_ERROR_NONE;
}

int32_t ReadItem(const ReadSession& session, UInt32 index, ItemInfo& item) {
  IInArchive* archive = session.archive();
  PropertyReader read(archive, index);
  item = ItemInfo();
  item.path = read.String(kpidPath);
  for (wchar_t& c : item.path)
    if (c == L'/') c = L'\\';
  if (item.path.empty()) {
    UInt32 count = 0;
    // Stream formats (gzip without a stored name, xz, bzip2) have one
    // nameless item: it takes the archive's name without its extension.
    if (archive->GetNumberOfItems(&count) == S_OK && count == 1) item.path = session.defaultItemName;
  }
  item.isFolder = read.Bool(kpidIsDir);
  read.UInt64(kpidSize, item.size);
  read.UInt64(kpidPackSize, item.packedSize);
  uint64_t crc = 0;
  if (read.UInt64(kpidCRC, crc)) item.crc = static_cast<uint32_t>(crc);
  {
    PropVariant v;
    if (read.Read(kpidMTime, v) && v->vt == VT_FILETIME) {
      item.modified.dwLowDateTime = v->filetime.dwLowDateTime;
      item.modified.dwHighDateTime = v->filetime.dwHighDateTime;
    }
  }
  uint64_t attributes = 0;
  if (read.UInt64(kpidAttrib, attributes)) {
    // Bit 15 marks Unix permissions kept in the high 16 bits; only the
    // Windows part belongs in the record.
    item.attributes = static_cast<uint32_t>(attributes) & 0x7FFF;
    item.hasAttributes = true;
  }
  if (item.isFolder) item.attributes |= FILE_ATTRIBUTE_DIRECTORY;
  item.encrypted = read.Bool(kpidEncrypted);
  item.isAltStream = read.Bool(kpidIsAltStream);
  item.isLink = !read.String(kpidSymLink).empty() || !read.String(kpidHardLink).empty();
  // Unix file types kept with the attributes or on their own: S_IFLNK.
  uint64_t posix = 0;
  if ((attributes & 0x8000) && ((attributes >> 16) & 0xF000) == 0xA000) item.isLink = true;
  if (read.UInt64(kpidPosixAttrib, posix) && (posix & 0xF000) == 0xA000) item.isLink = true;
  // Whatever failed, the item is incomplete: its name, kind or link state
  // may be wrong, and the extraction's safety rules rely on all of them.
  // Running out of memory keeps its own code, which the engine answers with
  // its memory fallbacks.
  if (SUCCEEDED(read.failure())) return QVX_ERROR_NONE;
  return read.failure() == E_OUTOFMEMORY ? QVX_ERROR_OUT_OF_MEMORY : QVX_ERROR_DATA;
}

}  // namespace quorvex::archive
