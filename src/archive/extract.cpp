// ExtractArchive and TestArchive: every item name is checked before anything
// is written; files are decoded into a temporary name beside their target
// and renamed into place only once their data checked out.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/entry_selection.h"
#include "archive/file_streams.h"
#include "archive/file_system.h"
#include "archive/item_names.h"
#include "archive/operations.h"

namespace quorvex::archive {
namespace {

// One selected item's output, indexed like the archive's items; unselected items have no Target.
struct Target {
  std::wstring path;      // full output path
  std::wstring itemName;  // as reported to callbacks
  ItemInfo item;
  // False when the path was missing before the extraction and no other
  // item of the call writes to it: no file there to ask about.
  bool mayExist = true;
};

// The COM callback 7-Zip drives for each item in order. GetStream creates a folder, or opens a
// temporary file for a selected file item. SetOperationResult checks the item's result and then
// renames the file into place or discards it. At most one output stream is open at a time. The
// first failure of its own and the first per-item error are kept apart so FinalCode can rank them.
class ExtractCallback final : public IArchiveExtractCallback, public ICryptoGetTextPassword, public CMyUnknownImp {
  Z7_COM_UNKNOWN_IMP_2(IArchiveExtractCallback, ICryptoGetTextPassword)
  Z7_IFACE_COM7_IMP(IProgress)
  Z7_IFACE_COM7_IMP(IArchiveExtractCallback)
  Z7_IFACE_COM7_IMP(ICryptoGetTextPassword)

 public:
  ExtractCallback(std::vector<std::optional<Target>>& targets, std::vector<bool>& encrypted, PasswordSource& password,
                  ProgressReporter& progress, QvxNameCallback name, QvxOverwriteCallback overwrite)
      : targets_(targets),
        encrypted_(encrypted),
        password_(password),
        progress_(progress),
        name_(name),
        overwrite_(overwrite) {}
  // Deletes any unfinished temporary file, as when an extraction is aborted in the middle of an
  // item.
  ~ExtractCallback() { Discard(); }

  int32_t failure() const { return failure_; }       // ours: writing, ...
  int32_t itemError() const { return itemError_; }   // 7-Zip's, per item

 private:
  // Only the first failure code is kept; E_ABORT makes 7-Zip stop the whole extraction.
  HRESULT Fail(int32_t code) {
    if (!failure_) failure_ = code;
    return E_ABORT;
  }
  void Discard() {
    if (stream_) {
      stream_->Close();
      stream_ = nullptr;
      // streamHolder_ owns the COM reference, while stream_ is a raw pointer to the same object
      // for its concrete methods.
      streamHolder_.Release();
      DeleteFileW(temporary_.c_str());
    }
  }

  std::vector<std::optional<Target>>& targets_;
  std::vector<bool>& encrypted_;
  PasswordSource& password_;
  ProgressReporter& progress_;
  QvxNameCallback name_;
  QvxOverwriteCallback overwrite_;

  // Set by GetStream and read by SetOperationResult, which relies on 7-Zip reporting the result of
  // the item whose stream it last asked for.
  UInt32 current_ = 0;
  CMyComPtr<IOutStream> streamHolder_;
  OutFileStream* stream_ = nullptr;
  std::wstring temporary_;
  int32_t failure_ = QVX_ERROR_NONE;
  int32_t itemError_ = QVX_ERROR_NONE;
};

Z7_COM7F_IMF(ExtractCallback::SetTotal(UInt64 total)) {
  progress_.SetTotal(total);
  return S_OK;
}

Z7_COM7F_IMF(ExtractCallback::SetCompleted(const UInt64* completed)) {
  // A null completed pointer is ignored; a false answer from Report means cancel, and E_ABORT
  // stops the extraction.
  if (completed && !progress_.Report(*completed)) return E_ABORT;
  return S_OK;
}

Z7_COM7F_IMF(ExtractCallback::CryptoGetTextPassword(BSTR* password)) { return password_.Get(password); }

Z7_COM7F_IMF(ExtractCallback::GetStream(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode)) {
  *outStream = nullptr;
  current_ = index;
  // In test or skip mode no stream is handed out, so 7-Zip decodes without writing.
  if (askExtractMode != NArchive::NExtract::NAskMode::kExtract) return S_OK;
  // Unselected items, and every item in a test run where targets is empty, get no stream.
  if (index >= targets_.size() || !targets_[index]) return S_OK;
  const Target& target = *targets_[index];
  progress_.SetItem(target.itemName);
  if (name_) name_(target.itemName.c_str(), target.item.isFolder ? 1 : 0);

  if (target.item.isFolder) {
    if (!CreateFolderTree(target.path)) return Fail(QVX_ERROR_WRITE);
    return S_OK;
  }
  // The path always contains a backslash because it was built as root + '\\' + relative, so this
  // yields the parent folder.
  const size_t separator = target.path.find_last_of(L'\\');
  if (!CreateFolderTree(target.path.substr(0, separator))) return Fail(QVX_ERROR_WRITE);

  WIN32_FILE_ATTRIBUTE_DATA existing;
  if (target.mayExist && GetFileAttributesExW(target.path.c_str(), GetFileExInfoStandard, &existing)) {
    // A folder already standing at a file's path cannot be replaced, so the extraction fails.
    if (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(QVX_ERROR_WRITE);
    // Without an overwrite callback, an existing file is replaced without asking.
    if (overwrite_) {
      const uint64_t existingSize = (static_cast<uint64_t>(existing.nFileSizeHigh) << 32) | existing.nFileSizeLow;
      const int32_t answer =
          overwrite_(target.path.c_str(), existingSize, &existing.ftLastWriteTime, existing.dwFileAttributes,
                     target.itemName.c_str(), target.item.size, &target.item.modified, target.item.attributes, 0,
                     nullptr);
      if (answer != QVX_OVERWRITE_YES) return S_OK;  // keep the file: 7-Zip skips the data
    }
  }
  // The temporary name lies beside the target, so the later rename stays within one folder and
  // volume.
  temporary_ = TemporaryNameBeside(target.path);
  OutFileStream* file = OutFileStream::Create(temporary_, true);
  if (!file) return Fail(QVX_ERROR_WRITE);
  streamHolder_ = file;
  stream_ = file;
  ISequentialOutStream* sequential = file;
  // AddRef covers the reference given out through outStream; streamHolder_ keeps its own
  // reference.
  sequential->AddRef();
  *outStream = sequential;
  return S_OK;
}

Z7_COM7F_IMF(ExtractCallback::PrepareOperation(Int32)) { return S_OK; }

Z7_COM7F_IMF(ExtractCallback::SetOperationResult(Int32 operationResult)) {
  // Passes whether the item was encrypted, so the error code chosen can depend on it.
  const bool encrypted = current_ < encrypted_.size() && encrypted_[current_];
  const int32_t code = CodeForOperationResult(operationResult, encrypted);
  if (code != QVX_ERROR_NONE) {
    // Only the first per-item error is kept, and S_OK lets 7-Zip go on with the later items.
    if (!itemError_) itemError_ = code;
    Discard();
    return S_OK;
  }
  // With no stream open (a folder, a skipped item, or a kept file) there is nothing to place.
  if (!stream_) return S_OK;
  const Target& target = *targets_[current_];
  // Only these four attribute bits carry over; for example, an archived compressed or directory
  // bit is dropped.
  const DWORD keep = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  const DWORD attributes = target.item.hasAttributes ? target.item.attributes & keep : 0;
  bool placed = false;
  // After a write error the stream is only closed; placed stays false, so the temporary file is
  // deleted and the call fails.
  if (stream_->writeError() == 0)
    placed = PlaceFile(*stream_, temporary_, target.path, target.item.modified, attributes);
  else
    stream_->Close();
  stream_ = nullptr;
  streamHolder_.Release();
  if (!placed) {
    DeleteFileW(temporary_.c_str());
    return Fail(QVX_ERROR_WRITE);
  }
  return S_OK;
}

// Test-mode and extract-mode share the result logic.
int32_t FinalCode(HRESULT result, const ExtractCallback& callback, const PasswordSource& password,
                  const ProgressReporter& progress) {
  // Ranks the outcome in a fixed order: its own failure, then a missing password, then
  // cancellation, then the overall HRESULT, and last the first per-item error.
  if (callback.failure()) return callback.failure();
  if (password.missing()) return QVX_ERROR_PASSWORD_REQUIRED;
  if (progress.cancelled()) return QVX_ERROR_CANCELLED;
  if (result != S_OK) return CodeForResult(result, QVX_ERROR_DATA);
  return callback.itemError();
}

// Existing folders on the way down to an item must be real folders: a
// junction or symbolic link placed there would carry the write elsewhere.
// Items share their folders, so each path is asked about once per call.
class ReparsePointCheck {
 public:
  explicit ReparsePointCheck(std::wstring destination) : destination_(std::move(destination)) {}

  // True when a folder on the way to relative, or relative itself, is a
  // reparse point; missing tells whether relative did not exist.
  bool Below(const std::wstring& relative, bool& missing) {
    missing = false;
    std::wstring path = destination_;
    size_t start = 0;
    while (start < relative.size()) {
      size_t end = relative.find(L'\\', start);
      if (end == std::wstring::npos) end = relative.size();
      path += L'\\';
      path.append(relative, start, end - start);
      start = end + 1;
      // Each full path is looked up once per call; a new entry starts as kPlain and is replaced by
      // what the file system reports. For example "a\b\c.txt" checks destination\a, then
      // destination\a\b, then destination\a\b\c.txt.
      auto [entry, added] = known_.try_emplace(path, State::kPlain);
      if (added) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        entry->second = attributes == INVALID_FILE_ATTRIBUTES           ? State::kMissing
                        : (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? State::kReparsePoint
                                                                        : State::kPlain;
      }
      // Nothing lies below a missing path yet.
      if (entry->second == State::kMissing) {
        missing = true;
        return false;
      }
      if (entry->second == State::kReparsePoint) return true;
    }
    return false;
  }

 private:
  enum class State { kMissing, kPlain, kReparsePoint };
  std::wstring destination_;
  std::unordered_map<std::wstring, State> known_;
};

bool StartsWithFolder(const std::wstring& path, const std::wstring& folder) {
  // Requires a backslash right after the folder prefix, so "C:\out2\x" is not inside "C:\out";
  // being strictly longer also rejects the folder itself.
  return path.size() > folder.size() && path[folder.size()] == L'\\' &&
         SameName(std::wstring_view(path).substr(0, folder.size()), folder);
}

}  // namespace

// Null entries or a null items array give an empty list; null strings are skipped, and a count of
// zero or less adds nothing.
std::vector<std::wstring> EntryList(const QvxEntries* entries) {
  std::vector<std::wstring> list;
  if (!entries || !entries->items) return list;
  for (int32_t i = 0; i < entries->count; ++i)
    if (entries->items[i]) list.emplace_back(entries->items[i]);
  return list;
}

int32_t ExtractItems(const ExtractRequest& request) {
  // Empty strings are rejected as well as null ones.
  if (!request.archive || !*request.archive || !request.destination || !*request.destination)
    return QVX_ERROR_ARGUMENT;
  PasswordSource password(request.password, request.passwordCallback);
  ProgressReporter progress(request.progress);
  ReadSession session;
  if (const int32_t code = OpenArchiveFile(request.archive, password, session)) return code;

  std::wstring destination = FullPath(request.destination);
  if (destination.empty()) return QVX_ERROR_ARGUMENT;
  while (destination.size() > 3 && destination.back() == L'\\') destination.pop_back();
  const std::wstring destinationRoot = destination.back() == L'\\' ? destination.substr(0, destination.size() - 1)
                                                                    : destination;

  UInt32 count = 0;
  if (session.archive()->GetNumberOfItems(&count) != S_OK) return QVX_ERROR_DATA;
  std::vector<ItemInfo> items(count);
  std::vector<bool> encrypted(count);
  LinkFolders links;
  for (UInt32 i = 0; i < count; ++i) {
    // All items are read first, so every link path is known before any selected name is checked
    // against LinkFolders.
    if (const int32_t code = ReadItem(session, i, items[i])) return code;
    encrypted[i] = items[i].encrypted;
    std::wstring clean;
    // A link whose path fails SafeRelativePath is not added; if it is selected, the check below
    // rejects it.
    if (items[i].isLink && SafeRelativePath(items[i].path, clean)) links.Add(clean);
  }
  EntrySelection selection(request.entries);
  ReparsePointCheck reparsePoints(destinationRoot);
  std::unordered_map<std::wstring, UInt32> targetIndex;  // folded output path -> item

  // Select, then check every selected name before anything is written.
  std::vector<std::optional<Target>> targets(count);
  std::vector<UInt32> indices;
  for (UInt32 i = 0; i < count; ++i) {
    const ItemInfo& item = items[i];
    // An empty selection takes every item.
    if (!selection.empty() && !selection.Select(item.path)) continue;
    std::wstring relative;
    // One unsafe selected name fails the whole call, before anything is written.
    if (item.isAltStream || !SafeRelativePath(item.path, relative)) return QVX_ERROR_UNSAFE_PATH;
    if (links.ContainsFolderOf(relative)) return QVX_ERROR_UNSAFE_PATH;
    if (!request.withPaths) {
      if (item.isFolder) continue;
      // Flat extraction drops folders and names each file by its last component; with no
      // backslash, npos + 1 wraps to 0 and keeps the whole name.
      relative = relative.substr(relative.find_last_of(L'\\') + 1);
    }
    const std::wstring path = destinationRoot + L'\\' + relative;
    const std::wstring resolved = FullPath(path);
    // The fully resolved path must still lie strictly inside the destination, which rejects names
    // that resolve somewhere else.
    if (resolved.empty() || !StartsWithFolder(resolved, destinationRoot)) return QVX_ERROR_UNSAFE_PATH;
    bool missing = false;
    if (reparsePoints.Below(relative, missing)) return QVX_ERROR_UNSAFE_PATH;
    // A name with '~' may be the short name of another item's file.
    targets[i] = Target{resolved, item.path, item, !missing || relative.find(L'~') != std::wstring::npos};
    // Items of the same path (flat extraction, repeated names) find the
    // file the first one wrote.
    const auto [first, added] = targetIndex.try_emplace(FoldedName(resolved), i);
    // When two items resolve to one path, both are marked mayExist, so the later one asks about
    // the file the earlier one wrote.
    if (!added) targets[i]->mayExist = targets[first->second]->mayExist = true;
    indices.push_back(i);
  }
  // An entry that matched no item fails the call before any folder or file is created.
  if (!selection.AllUsed()) return QVX_ERROR_NO_SUCH_ITEM;

  // The destination is created even when nothing was selected.
  if (!CreateFolderTree(destinationRoot)) return QVX_ERROR_WRITE;
  if (indices.empty()) return QVX_ERROR_NONE;

  // The raw pointer is kept to read the results after Extract; the CMyComPtr owns the object and
  // keeps it alive until the function returns.
  auto* callbackObject = new ExtractCallback(targets, encrypted, password, progress, request.name, request.overwrite);
  CMyComPtr<IArchiveExtractCallback> callback = callbackObject;
  HRESULT result;
  try {
    // A testMode of 0 writes the selected items through GetStream.
    result = session.archive()->Extract(indices.data(), static_cast<UInt32>(indices.size()), 0, callback);
  } catch (...) {
    result = E_FAIL;
  }
  return FinalCode(result, *callbackObject, password, progress);
}

int32_t TestItems(const wchar_t* archive, const wchar_t* passwordText, QvxPasswordCallback passwordCallback,
                  QvxProgressCallback progressCallback) {
  if (!archive || !*archive) return QVX_ERROR_ARGUMENT;
  PasswordSource password(passwordText, passwordCallback);
  ProgressReporter progress(progressCallback);
  ReadSession session;
  if (const int32_t code = OpenArchiveFile(archive, password, session)) return code;
  UInt32 count = 0;
  if (session.archive()->GetNumberOfItems(&count) != S_OK) return QVX_ERROR_DATA;
  std::vector<bool> encrypted(count);
  for (UInt32 i = 0; i < count; ++i) {
    ItemInfo item;
    if (const int32_t code = ReadItem(session, i, item)) return code;
    encrypted[i] = item.encrypted;
  }
  // With an empty targets vector, GetStream hands out no stream for any item.
  std::vector<std::optional<Target>> noTargets;
  auto* callbackObject = new ExtractCallback(noTargets, encrypted, password, progress, nullptr, nullptr);
  CMyComPtr<IArchiveExtractCallback> callback = callbackObject;
  HRESULT result;
  try {
    // Null indices with a count of (UInt32)-1 asks 7-Zip for every item, and testMode 1 only
    // decodes and checks them.
    result = session.archive()->Extract(nullptr, static_cast<UInt32>(-1), 1, callback);
  } catch (...) {
    result = E_FAIL;
  }
  return FinalCode(result, *callbackObject, password, progress);
}

}  // namespace quorvex::archive
