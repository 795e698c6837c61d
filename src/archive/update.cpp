// CreateArchive and DeleteFromArchive: both write the new archive to a
// temporary file beside the target and rename it into place only when 7-Zip
// finished it, so a failed or cancelled call leaves the old archive (or no
// archive) behind, never a partial one.
#include <optional>
#include <unordered_map>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/disk_items.h"
#include "archive/entry_selection.h"
#include "archive/engine_placement.h"
#include "archive/file_streams.h"
#include "archive/file_system.h"
#include "archive/item_names.h"
#include "archive/operations.h"
#include "archive/switches.h"

namespace quorvex::archive {
namespace {

// One item of the new archive: an item kept from the old one, a file from
// disk, or a file from disk replacing an old item.
struct PlannedItem {
  // Position of the item in the old archive, or -1 when the item is new.
  int64_t oldIndex = -1;
  // The DiskItem that supplies new data and properties, or null when the old item is copied
  // unchanged. It points into the caller's diskItems vector, so that vector must not grow or
  // shrink while the plan is in use.
  const DiskItem* disk = nullptr;
};

// On an allocation failure the variant is already typed VT_BSTR with a null string, and
// E_OUTOFMEMORY goes back to the handler.
HRESULT SetString(PROPVARIANT* value, const std::wstring& text) {
  value->vt = VT_BSTR;
  value->bstrVal = SysAllocString(text.c_str());
  return value->bstrVal ? S_OK : E_OUTOFMEMORY;
}

void SetTime(PROPVARIANT* value, const FILETIME& time) {
  value->vt = VT_FILETIME;
  value->filetime = time;
}

// Answers the format handler's questions during UpdateItems, one plan entry per update index. It
// also supplies the password and forwards progress. A failure found here is kept in failure_ so
// WriteArchive can report it ahead of the handler's HRESULT.
class UpdateCallback final : public IArchiveUpdateCallback,
                             public ICryptoGetTextPassword2,
                             public ICryptoGetTextPassword,
                             public CMyUnknownImp {
  Z7_COM_UNKNOWN_IMP_3(IArchiveUpdateCallback, ICryptoGetTextPassword2, ICryptoGetTextPassword)
  Z7_IFACE_COM7_IMP(IProgress)
  Z7_IFACE_COM7_IMP(IArchiveUpdateCallback)
  Z7_IFACE_COM7_IMP(ICryptoGetTextPassword2)
  Z7_IFACE_COM7_IMP(ICryptoGetTextPassword)

 public:
  // Holds references only: plan, password and progress must outlive the callback, which lives only
  // for one WriteArchive call.
  UpdateCallback(const std::vector<PlannedItem>& plan, PasswordSource& password, ProgressReporter& progress,
                 QvxNameCallback name, bool shareForWriting)
      : plan_(plan), password_(password), progress_(progress), name_(name), shareForWriting_(shareForWriting) {}

  // QVX_ERROR_NONE unless opening a source file failed in GetStream.
  int32_t failure() const { return failure_; }

 private:
  const std::vector<PlannedItem>& plan_;
  PasswordSource& password_;
  ProgressReporter& progress_;
  QvxNameCallback name_;
  bool shareForWriting_;
  int32_t failure_ = QVX_ERROR_NONE;
};

// The total is in the handler's own units and is passed through unchanged.
Z7_COM7F_IMF(UpdateCallback::SetTotal(UInt64 total)) {
  progress_.SetTotal(total);
  return S_OK;
}

// A null pointer means no count this time. A false from Report, such as a cancellation, becomes
// E_ABORT so that the handler stops.
Z7_COM7F_IMF(UpdateCallback::SetCompleted(const UInt64* completed)) {
  if (completed && !progress_.Report(*completed)) return E_ABORT;
  return S_OK;
}

Z7_COM7F_IMF(UpdateCallback::GetUpdateItemInfo(UInt32 index, Int32* newData, Int32* newProps,
                                               UInt32* indexInArchive)) {
  if (index >= plan_.size()) return E_INVALIDARG;
  const PlannedItem& item = plan_[index];
  // Data and properties are either both new (a disk item) or both old. With 0, the handler copies
  // the old item as it is.
  const Int32 fresh = item.disk ? 1 : 0;
  if (newData) *newData = fresh;
  if (newProps) *newProps = fresh;
  // Unsigned -1 tells the handler that there is no old item behind this index.
  if (indexInArchive) *indexInArchive = item.oldIndex >= 0 ? static_cast<UInt32>(item.oldIndex) : static_cast<UInt32>(-1);
  return S_OK;
}

Z7_COM7F_IMF(UpdateCallback::GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value)) {
  PropVariantInit(value);
  if (index >= plan_.size()) return E_INVALIDARG;
  const DiskItem* disk = plan_[index].disk;
  // Kept items have no disk source, so every property is left VT_EMPTY, as PropVariantInit set it.
  if (!disk) return S_OK;
  switch (propID) {
    case kpidPath:
      return SetString(value, disk->name);
    case kpidIsDir:
    case kpidIsAnti:
      value->vt = VT_BOOL;
      // Only folders report IsDir true. IsAnti is always false, so this callback never writes an
      // anti-item.
      value->boolVal = (propID == kpidIsDir && disk->isFolder) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case kpidSize:
      value->vt = VT_UI8;
      value->uhVal.QuadPart = disk->size;
      return S_OK;
    case kpidAttrib:
      value->vt = VT_UI4;
      value->ulVal = disk->attributes;
      return S_OK;
    case kpidMTime:
      SetTime(value, disk->modified);
      return S_OK;
    case kpidCTime:
      SetTime(value, disk->created);
      return S_OK;
    case kpidATime:
      SetTime(value, disk->accessed);
      return S_OK;
    // Properties that are not listed stay VT_EMPTY, and the handler gets S_OK rather than an
    // error.
    default:
      return S_OK;
  }
}

Z7_COM7F_IMF(UpdateCallback::GetStream(UInt32 index, ISequentialInStream** inStream)) {
  *inStream = nullptr;
  // The handler asks for a stream only for items whose GetUpdateItemInfo reported new data. A kept
  // item reaching here is refused.
  if (index >= plan_.size() || !plan_[index].disk) return E_INVALIDARG;
  const DiskItem& disk = *plan_[index].disk;
  progress_.SetItem(disk.name);
  if (name_) name_(disk.name.c_str(), disk.isFolder ? 1 : 0);
  // Folders have no content, so S_OK with a null stream is the answer. The name callback has still
  // been told about them.
  if (disk.isFolder) return S_OK;
  // With -ssw the share mode also admits writers and deleters, so files that other programs hold
  // open can be read.
  const DWORD share = FILE_SHARE_READ | (shareForWriting_ ? FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0);
  InFileStream* file = InFileStream::Open(disk.diskPath, share);
  if (!file) {
    // The read failure is recorded before aborting. WriteArchive then reports QVX_ERROR_READ
    // instead of the generic abort.
    failure_ = QVX_ERROR_READ;
    return E_ABORT;
  }
  ISequentialInStream* sequential = file;
  // The reference added here belongs to the handler through the out-parameter. It is handed over
  // as ISequentialInStream, the interface that was asked for.
  sequential->AddRef();
  *inStream = sequential;
  return S_OK;
}

Z7_COM7F_IMF(UpdateCallback::SetOperationResult(Int32)) { return S_OK; }

Z7_COM7F_IMF(UpdateCallback::CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password)) {
  *password = nullptr;
  *passwordIsDefined = 0;
  // With no password, encryption stays off and the call still succeeds.
  if (!password_.Available()) return S_OK;
  *passwordIsDefined = 1;
  *password = SysAllocString(password_.value().c_str());
  return *password ? S_OK : E_OUTOFMEMORY;
}

// The single-password query, used while reading encrypted old items, goes straight to
// PasswordSource.
Z7_COM7F_IMF(UpdateCallback::CryptoGetTextPassword(BSTR* password)) { return password_.Get(password); }

// These are the engine's handler names for the supported types. A null result makes CreateItems
// refuse the request as an argument error.
const wchar_t* FormatName(int32_t type) {
  switch (type) {
    case QVX_TYPE_7Z: return L"7z";
    case QVX_TYPE_XZ: return L"xz";
    case QVX_TYPE_TAR: return L"tar";
    case QVX_TYPE_ZIP: return L"zip";
    case QVX_TYPE_WIM: return L"wim";
    case QVX_TYPE_GZIP: return L"gzip";
    case QVX_TYPE_BZIP2: return L"bzip2";
    default: return nullptr;
  }
}

// These formats hold a single file, and an existing archive of this kind is never opened for
// merging.
bool IsStreamFormat(int32_t type) {
  return type == QVX_TYPE_XZ || type == QVX_TYPE_GZIP || type == QVX_TYPE_BZIP2;
}

// Time stamps compared at the precision the archive keeps.
uint64_t Rounded(const FILETIME& time, UInt32 timeType) {
  // FILETIME counts 100-ns ticks. Unix archives keep whole seconds and DOS archives keep
  // two-second steps. For example, 123456789 ticks becomes 120000000 under kUnix.
  const uint64_t value = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  switch (timeType) {
    case NFileTimeType::kUnix: return value / 10000000 * 10000000;
    case NFileTimeType::kDOS: return value / 20000000 * 20000000;
    default: return value;
  }
}

// Writes the plan through outArchive into a temporary file beside archive
// and renames it into place. session (when updating) is closed first so the
// old archive can be replaced.
int32_t WriteArchive(IOutArchive* outArchive, ReadSession* session, const std::wstring& archivePath,
                     const std::vector<PlannedItem>& plan, PasswordSource& password, ProgressReporter& progress,
                     QvxNameCallback name, bool shareForWriting, bool customSwitches) {
  // The temporary file sits in the same folder, so the final rename stays on one volume.
  const std::wstring temporary = TemporaryNameBeside(archivePath);
  OutFileStream* file = OutFileStream::Create(temporary);
  if (!file) return QVX_ERROR_WRITE;
  CMyComPtr<IOutStream> output = file;
  auto* callbackObject = new UpdateCallback(plan, password, progress, name, shareForWriting);
  CMyComPtr<IArchiveUpdateCallback> callback = callbackObject;
  HRESULT result;
  try {
    // Any exception from the handler is turned into E_FAIL so that the cleanup below still runs.
    result = outArchive->UpdateItems(output, static_cast<UInt32>(plan.size()), callback);
  } catch (...) {
    result = E_FAIL;
  }
  int32_t code = QVX_ERROR_NONE;
  // Causes are checked in a fixed order: a callback read failure, then cancellation, then a
  // missing password. A handler E_INVALIDARG counts as a switch error only when the caller gave -m
  // switches, and otherwise the stream's own write error takes priority.
  if (callbackObject->failure())
    code = callbackObject->failure();
  else if (progress.cancelled())
    code = QVX_ERROR_CANCELLED;
  else if (password.missing())
    code = QVX_ERROR_PASSWORD_REQUIRED;
  else if (result == E_INVALIDARG && customSwitches)
    code = QVX_ERROR_SWITCH;
  else if (result != S_OK)
    code = file->writeError() ? QVX_ERROR_WRITE : CodeForResult(result, QVX_ERROR_INTERNAL);
  // The stream is closed before the last reference is dropped, so a failed flush still turns a
  // success into QVX_ERROR_WRITE.
  const bool closed = file->Close();
  output.Release();
  if (code == QVX_ERROR_NONE && !closed) code = QVX_ERROR_WRITE;
  // The old archive must be closed and released, including its stream, before ReplaceFile.
  // Otherwise the open file would block the replacement.
  if (session && session->opened.archive) {
    session->opened.archive->Close();
    session->opened.archive.Release();
    session->stream.Release();
  }
  if (code == QVX_ERROR_NONE && !ReplaceFile(temporary, archivePath)) code = QVX_ERROR_WRITE;
  // Any failure, including a failed rename, removes the temporary file and leaves the target as it
  // was.
  if (code != QVX_ERROR_NONE) DeleteFileW(temporary.c_str());
  return code;
}

}  // namespace

int32_t CreateItems(const CreateRequest& request) {
  if (!request.archive || !*request.archive) return QVX_ERROR_ARGUMENT;
  const wchar_t* formatName = FormatName(request.type);
  if (!formatName) return QVX_ERROR_ARGUMENT;
  // Update modes must fall in the range from QVX_UPDATE_ADD to QVX_UPDATE_CREATE.
  if (request.updateMode < QVX_UPDATE_ADD || request.updateMode > QVX_UPDATE_CREATE) return QVX_ERROR_ARGUMENT;
  SwitchSet switches;
  std::wstring reason;
  // A null switch string is read as no switches.
  if (!ParseSwitches(request.switches ? request.switches : L"", switches, reason)) return QVX_ERROR_SWITCH;

  std::vector<DiskItem> diskItems;
  for (const std::wstring& entry : request.withFolder)
    if (!AddDiskEntry(entry, true, diskItems)) return QVX_ERROR_NO_SUCH_ITEM;
  for (const std::wstring& entry : request.plain)
    if (!AddDiskEntry(entry, false, diskItems)) return QVX_ERROR_NO_SUCH_ITEM;
  RemoveDuplicateNames(diskItems);
  if (request.withFolder.empty() && request.plain.empty()) return QVX_ERROR_ARGUMENT;

  // The reason text is reused here to receive the engine's load failure.
  const SevenZipEngine* engine = AcquireEngine(reason);
  if (!engine) return QVX_ERROR_ENGINE;
  const ArchiveFormat* format = engine->FindFormat(formatName);
  if (!format) return QVX_ERROR_METHOD;

  const std::wstring archivePath = FullPath(request.archive);
  if (archivePath.empty()) return QVX_ERROR_ARGUMENT;
  // No password callback is given: creating uses only the password supplied with the request.
  PasswordSource password(request.password, nullptr);
  ProgressReporter progress(request.progress);

  // Stream formats hold exactly one file; a new one simply replaces it.
  if (IsStreamFormat(request.type)) {
    // A stream archive needs exactly one file and no folder. Its stored name keeps only the part
    // after the last backslash, so "docs\\a.txt" becomes "a.txt".
    if (diskItems.size() != 1 || diskItems[0].isFolder) return QVX_ERROR_UPDATE;
    const size_t separator = diskItems[0].name.find_last_of(L'\\');
    if (separator != std::wstring::npos) diskItems[0].name.erase(0, separator + 1);
  }

  std::vector<PlannedItem> plan;
  ReadSession session;
  CMyComPtr<IOutArchive> outArchive;
  const bool exists = GetFileAttributesW(archivePath.c_str()) != INVALID_FILE_ATTRIBUTES;
  bool headersEncrypted = false;
  // Merging happens only when the file exists, the mode is not CREATE and the format holds more
  // than one item. Every other case writes a fresh archive over the path.
  if (exists && request.updateMode != QVX_UPDATE_CREATE && !IsStreamFormat(request.type)) {
    if (const int32_t code = OpenArchiveFile(archivePath.c_str(), password, session)) return code;
    // A password request while opening, before any item is read, is taken to mean that the names
    // are encrypted.
    headersEncrypted = password.requested();
    // The existing archive must be the same format as requested, and that format must support
    // updating.
    if (session.opened.format != format || !format->canUpdate) return QVX_ERROR_UPDATE;
    session.archive()->QueryInterface(IID_IOutArchive, reinterpret_cast<void**>(&outArchive));
    if (!outArchive) return QVX_ERROR_UPDATE;
    // If the handler does not report a time type, full Windows precision is used for comparisons.
    UInt32 timeType = NFileTimeType::kWindows;
    outArchive->GetFileTimeType(&timeType);
    UInt32 count = 0;
    if (session.archive()->GetNumberOfItems(&count) != S_OK) return QVX_ERROR_DATA;
    std::vector<bool> used(diskItems.size());
    // Files on disk by name, each name's files in their order: an old item
    // takes the first one of its name not taken yet.
    std::unordered_map<std::wstring, std::vector<size_t>, FoldedNameHash, std::equal_to<>> byName;
    // Indices are pushed last-to-first, so back() gives the earliest unused disk item. With "a" at
    // indices 0 and 3, index 0 is taken first.
    for (size_t d = diskItems.size(); d-- > 0;) byName[FoldedName(diskItems[d].name)].push_back(d);
    for (UInt32 i = 0; i < count; ++i) {
      ItemInfo old;
      if (const int32_t code = ReadItem(session, i, old)) return code;
      PlannedItem item{static_cast<int64_t>(i), nullptr};
      const auto found = byName.find(FoldedName(NormalizeEntry(old.path)));
      if (found != byName.end() && !found->second.empty()) {
        const size_t d = found->second.back();
        found->second.pop_back();
        used[d] = true;
        // The disk file replaces the old item in ADD mode, or when it is strictly newer at the
        // archive's precision, or when one is a folder and the other a file. In any other case the
        // old item is kept and the disk file is consumed without being added.
        const bool newer = Rounded(diskItems[d].modified, timeType) > Rounded(old.modified, timeType);
        if (request.updateMode == QVX_UPDATE_ADD || newer || old.isFolder != diskItems[d].isFolder)
          item.disk = &diskItems[d];
      }
      plan.push_back(item);
    }
    // Disk items that matched no old name are added at the end, in the order they were given.
    for (size_t d = 0; d < diskItems.size(); ++d)
      if (!used[d]) plan.push_back(PlannedItem{-1, &diskItems[d]});
  } else {
    HRESULT created = engine->CreateOutArchive(*format, &outArchive);
    if (created != S_OK || !outArchive) return CodeForResult(created, QVX_ERROR_INTERNAL);
    // Every disk item becomes a new entry. No old archive is opened, so session stays empty.
    for (const DiskItem& item : diskItems) plan.push_back(PlannedItem{-1, &item});
  }

  // Zip encrypts with AES-256 rather than the weak legacy cipher, unless the
  // switches choose; an archive whose names were encrypted stays so.
  SwitchSet effective = switches;
  // Checks names in effective, including defaults appended below, so a default is added only when
  // the caller did not set that property.
  auto hasProperty = [&](const wchar_t* name) {
    for (const std::wstring& present : effective.names)
      if (SameName(present, name)) return true;
    return false;
  };
  // The AES default applies only to zip, and only when a password is actually available.
  if (request.type == QVX_TYPE_ZIP && password.Available() && !hasProperty(L"em")) {
    effective.names.push_back(L"em");
    effective.values.push_back(L"AES256");
  }
  if (headersEncrypted && request.type == QVX_TYPE_7Z && !hasProperty(L"he")) {
    effective.names.push_back(L"he");
    effective.values.push_back(L"on");
  }
  // A handler that takes no properties accepts an empty set. A rejected property, or properties
  // given to such a handler, ends the call before anything is written.
  const HRESULT applied = ApplySwitches(outArchive, effective);
  if (applied == E_OUTOFMEMORY) return QVX_ERROR_OUT_OF_MEMORY;
  if (applied != S_OK) return QVX_ERROR_SWITCH;

  // customSwitches reflects only the caller's -m switches, not the defaults added above.
  // shareForWriting comes from -ssw.
  return WriteArchive(outArchive, session.opened.archive ? &session : nullptr, archivePath, plan, password, progress,
                      request.name, switches.shareForWriting, !switches.names.empty());
}

int32_t DeleteItems(const DeleteRequest& request) {
  if (!request.archive || !*request.archive) return QVX_ERROR_ARGUMENT;
  EntrySelection selection(request.entries);
  // An empty selection is refused rather than rewriting the archive unchanged.
  if (selection.empty()) return QVX_ERROR_ARGUMENT;
  const std::wstring archivePath = FullPath(request.archive);
  // Unlike creation, deletion may ask the callback for a password.
  PasswordSource password(request.password, request.passwordCallback);
  ProgressReporter progress(request.progress);
  ReadSession session;
  if (const int32_t code = OpenArchiveFile(archivePath.c_str(), password, session)) return code;
  const bool headersEncrypted = password.requested();
  CMyComPtr<IOutArchive> outArchive;
  if (session.opened.format->canUpdate)
    session.archive()->QueryInterface(IID_IOutArchive, reinterpret_cast<void**>(&outArchive));
  if (!outArchive) return QVX_ERROR_UPDATE;

  UInt32 count = 0;
  if (session.archive()->GetNumberOfItems(&count) != S_OK) return QVX_ERROR_DATA;
  std::vector<PlannedItem> plan;
  std::vector<ItemInfo> removed;
  for (UInt32 i = 0; i < count; ++i) {
    ItemInfo item;
    if (const int32_t code = ReadItem(session, i, item)) return code;
    // Selected items are left out of the plan, so the new archive has only the unselected ones at
    // their old indices.
    if (selection.Select(item.path))
      removed.push_back(item);
    else
      plan.push_back(PlannedItem{static_cast<int64_t>(i), nullptr});
  }
  // Each selection entry must match at least one item. Otherwise nothing is written and
  // QVX_ERROR_NO_SUCH_ITEM is returned.
  if (!selection.AllUsed()) return QVX_ERROR_NO_SUCH_ITEM;
  for (const ItemInfo& item : removed)
    if (request.name) request.name(item.path.c_str(), item.isFolder ? 1 : 0);

  // A 7z archive opened with encrypted names is rewritten with header encryption still on.
  if (headersEncrypted && session.opened.format->name == L"7z") {
    SwitchSet keep;
    keep.names.push_back(L"he");
    keep.values.push_back(L"on");
    if (ApplySwitches(outArchive, keep) != S_OK) return QVX_ERROR_INTERNAL;
  }
  // Deletion never reads disk files, so sharing for writing and custom switches are both off.
  return WriteArchive(outArchive, &session, archivePath, plan, password, progress, request.name, false, false);
}

}  // namespace quorvex::archive
