/*
 * Loads 7z.dll, checks that the loader really took the file at the given full path, resolves its
 * entry points and copies its format table into ArchiveFormat records. OpenArchiveByContent then
 * uses those records: it reads the first 64 KiB of the stream, ranks formats by signature and then
 * by each format's own recogniser, and tries their handlers in that order until one opens the
 * stream. The engine object holds the module handle, the entry points and the format table; Load
 * is the only way to make one, and it fills every part before returning.
 */
#include "archive/seven_zip_engine.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "platform/prop_variant.h"

namespace quorvex::archive {
namespace {

// 7-Zip hands binary properties (class ids, signatures) as a BSTR whose byte length counts raw
// bytes. Any other variant type gives an empty string, which callers treat as absent.
std::string BinaryOf(const PROPVARIANT& value) {
  if (value.vt != VT_BSTR || !value.bstrVal) return {};
  return std::string(reinterpret_cast<const char*>(value.bstrVal), SysStringByteLen(value.bstrVal));
}

// Compares one character at a time through towlower, so strings of different lengths never match.
bool EqualsFolded(std::wstring_view left, std::wstring_view right) {
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

}  // namespace

std::unique_ptr<SevenZipEngine> SevenZipEngine::Load(const std::wstring& dllPath, std::wstring& error) {
  // A relative name would let LoadLibrary search; only a full path is taken.
  const bool full = dllPath.size() > 2 && ((dllPath[1] == L':' && dllPath[2] == L'\\') ||
                                            (dllPath[0] == L'\\' && dllPath[1] == L'\\'));
  if (!full) {
    error = L"7z.dll path is not a full path";
    return nullptr;
  }
  std::unique_ptr<SevenZipEngine> engine(new SevenZipEngine());
  engine->path_ = dllPath;
  // 7z.dll imports system DLLs only: take them from the system folder, so a
  // file planted beside it is never picked up. Windows without the
  // LOAD_LIBRARY_SEARCH flags refuses them; it gets the altered search path.
  engine->module_ = LoadLibraryExW(dllPath.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Only ERROR_INVALID_PARAMETER means the flag itself was refused; any other load error is
  // reported as it stands.
  if (!engine->module_ && GetLastError() == ERROR_INVALID_PARAMETER)
    engine->module_ = LoadLibraryExW(dllPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!engine->module_) {
    error = L"cannot load " + dllPath + L" (error " + std::to_wstring(GetLastError()) + L")";
    return nullptr;
  }
  // A module of the same base name loaded earlier from elsewhere would be
  // handed back by the loader; only the file in our folder is acceptable.
  wchar_t loaded[MAX_PATH * 2];
  // A name longer than the buffer comes back truncated, so it cannot equal dllPath and the load is
  // refused.
  const DWORD length = GetModuleFileNameW(engine->module_, loaded, MAX_PATH * 2);
  // Only letter case may differ: "c:\x\7Z.DLL" matches "C:\x\7z.dll", but the same file reached
  // through another spelling of the path does not.
  if (length == 0 || !EqualsFolded(std::wstring_view(loaded, length), dllPath)) {
    error = L"7z.dll was loaded from another place than " + dllPath;
    return nullptr;
  }
  auto symbol = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(engine->module_, name)); };
  engine->createObject_ = reinterpret_cast<Func_CreateObject>(symbol("CreateObject"));
  engine->getNumberOfFormats_ = reinterpret_cast<Func_GetNumberOfFormats>(symbol("GetNumberOfFormats"));
  engine->getHandlerProperty2_ = reinterpret_cast<Func_GetHandlerProperty2>(symbol("GetHandlerProperty2"));
  engine->getIsArc_ = reinterpret_cast<Func_GetIsArc>(symbol("GetIsArc"));
  // GetIsArc is optional; without it no format gets a recogniser, and opening relies on signatures
  // alone.
  if (!engine->createObject_ || !engine->getNumberOfFormats_ || !engine->getHandlerProperty2_) {
    error = dllPath + L" is not 7-Zip's engine (entry points missing)";
    return nullptr;
  }
  if (!engine->ReadFormats(error)) return nullptr;
  return engine;
}

// A format whose class id is not exactly a GUID's size is skipped, because no handler could be
// created for it. Its index field still keeps 7z.dll's own numbering, so skipped entries leave
// gaps rather than shifting later formats.
bool SevenZipEngine::ReadFormats(std::wstring& error) {
  UInt32 count = 0;
  if (getNumberOfFormats_(&count) != S_OK) {
    error = L"7z.dll does not list its formats";
    return false;
  }
  for (UInt32 i = 0; i < count; ++i) {
    ArchiveFormat format;
    format.index = i;
    {
      // Each property gets its own PropVariant in its own block, so every variant is cleared
      // before the next query.
      PropVariant value;
      if (getHandlerProperty2_(i, NArchive::NHandlerPropID::kName, &value) == S_OK && (*value).vt == VT_BSTR)
        format.name = (*value).bstrVal;
    }
    {
      PropVariant value;
      const std::string id = getHandlerProperty2_(i, NArchive::NHandlerPropID::kClassID, &value) == S_OK
                                 ? BinaryOf(*value)
                                 : std::string();
      if (id.size() != sizeof(GUID)) continue;
      std::memcpy(&format.classId, id.data(), sizeof(GUID));
    }
    {
      PropVariant value;
      if (getHandlerProperty2_(i, NArchive::NHandlerPropID::kExtension, &value) == S_OK && (*value).vt == VT_BSTR &&
          (*value).bstrVal) {
        const std::wstring_view list = (*value).bstrVal;
        // Splits on single spaces and drops empty pieces. For "tar  tgz": "tar" ends at 3, then an
        // empty piece at 4, then "tgz" ends at 8, and at becomes 9, which ends the loop.
        for (size_t at = 0; at < list.size();) {
          const size_t end = std::min(list.find(L' ', at), list.size());
          if (end > at) format.extensions.emplace_back(list.substr(at, end - at));
          at = end + 1;
        }
      }
    }
    {
      PropVariant value;
      if (getHandlerProperty2_(i, NArchive::NHandlerPropID::kUpdate, &value) == S_OK && (*value).vt == VT_BOOL)
        format.canUpdate = (*value).boolVal != VARIANT_FALSE;
    }
    {
      PropVariant value;
      if (getHandlerProperty2_(i, NArchive::NHandlerPropID::kFlags, &value) == S_OK && (*value).vt == VT_UI4)
        format.flags = (*value).ulVal;
    }
    {
      PropVariant value;
      if (getHandlerProperty2_(i, NArchive::NHandlerPropID::kSignatureOffset, &value) == S_OK &&
          (*value).vt == VT_UI4)
        format.signatureOffset = (*value).ulVal;
    }
    {
      PropVariant value;
      std::string signature;
      if (getHandlerProperty2_(i, NArchive::NHandlerPropID::kSignature, &value) == S_OK)
        signature = BinaryOf(*value);
      if (!signature.empty()) format.signatures.push_back(signature);
    }
    {
      // Several signatures: each one preceded by its length in one byte.
      PropVariant value;
      std::string multi;
      if (getHandlerProperty2_(i, NArchive::NHandlerPropID::kMultiSignature, &value) == S_OK)
        multi = BinaryOf(*value);
      // For the bytes 02 'a' 'b' 01 'c', the loop yields "ab" and then "c". A zero length, or a
      // length running past the end, stops parsing and keeps the signatures already read.
      for (size_t at = 0; at < multi.size();) {
        const size_t length = static_cast<unsigned char>(multi[at]);
        if (length == 0 || at + 1 + length > multi.size()) break;
        format.signatures.push_back(multi.substr(at + 1, length));
        at += 1 + length;
      }
    }
    if (getIsArc_) {
      Func_IsArc isArc = nullptr;
      if (getIsArc_(i, &isArc) == S_OK) format.isArc = isArc;
    }
    formats_.push_back(std::move(format));
  }
  if (formats_.empty()) {
    error = L"7z.dll offers no archive formats";
    return false;
  }
  return true;
}

// Linear search that returns the first match in table order.
const ArchiveFormat* SevenZipEngine::FindFormat(std::wstring_view name) const {
  for (const ArchiveFormat& format : formats_)
    if (EqualsFolded(format.name, name)) return &format;
  return nullptr;
}

// The out pointer is cleared first, so a failed creation leaves null rather than stale data.
HRESULT SevenZipEngine::CreateInArchive(const ArchiveFormat& format, IInArchive** archive) const {
  *archive = nullptr;
  return createObject_(&format.classId, &IID_IInArchive, reinterpret_cast<void**>(archive));
}

HRESULT SevenZipEngine::CreateOutArchive(const ArchiveFormat& format, IOutArchive** archive) const {
  *archive = nullptr;
  return createObject_(&format.classId, &IID_IOutArchive, reinterpret_cast<void**>(archive));
}

HRESULT OpenArchiveByContent(const SevenZipEngine& engine, IInStream* stream, IArchiveOpenCallback* callback,
                             OpenedArchive& opened, std::wstring_view extension) {
  // The head of the file: signatures sit near the start (tar's at 257,
  // ISO's past 32 KiB).
  std::string head(1 << 16, '\0');
  size_t headSize = 0;
  RINOK(stream->Seek(0, STREAM_SEEK_SET, nullptr))
  while (headSize < head.size()) {
    UInt32 got = 0;
    RINOK(stream->Read(head.data() + headSize, static_cast<UInt32>(head.size() - headSize), &got))
    if (got == 0) break;
    headSize += got;
  }
  head.resize(headSize);

  std::vector<const ArchiveFormat*> bySignature;
  std::vector<const ArchiveFormat*> byRecogniser;
  for (const ArchiveFormat& format : engine.formats()) {
    // Hash handlers compute checksums of any input and would accept every file.
    if (format.flags & NArcInfoFlags::kHashHandler) continue;
    if ((format.flags & NArcInfoFlags::kByExtOnlyOpen) &&
        std::none_of(format.extensions.begin(), format.extensions.end(),
                     [&](const std::wstring& own) { return EqualsFolded(own, extension); }))
      continue;
    const bool signed_ = std::any_of(format.signatures.begin(), format.signatures.end(), [&](const std::string& s) {
      // The bounds check keeps the comparison inside the head, so a file shorter than the offset
      // plus the signature length cannot match.
      return format.signatureOffset + s.size() <= head.size() &&
             head.compare(format.signatureOffset, s.size(), s) == 0;
    });
    if (signed_) {
      bySignature.push_back(&format);
    } else if (format.isArc && !head.empty()) {
      const UInt32 verdict = format.isArc(reinterpret_cast<const Byte*>(head.data()), head.size());
      // "Need more" on the whole head of a small file means no.
      if (verdict == k_IsArc_Res_YES) byRecogniser.push_back(&format);
    }
  }
  // Signature matches are tried before recogniser matches; within each group the order is the
  // format table's.
  bySignature.insert(bySignature.end(), byRecogniser.begin(), byRecogniser.end());

  for (const ArchiveFormat* format : bySignature) {
    CMyComPtr<IInArchive> archive;
    if (engine.CreateInArchive(*format, &archive) != S_OK || !archive) continue;
    RINOK(stream->Seek(0, STREAM_SEEK_SET, nullptr))
    const UInt64 noScan = 0;
    const HRESULT result = archive->Open(stream, &noScan, callback);
    if (result == S_OK) {
      opened.archive = archive;
      opened.format = format;
      return S_OK;
    }
    // Closing the failed handler releases anything it opened before the next format is tried.
    archive->Close();
    // Only a callback's abort or lack of memory ends the search. Any other failure moves on to the
    // next candidate, and when none opens the stream the result is S_FALSE.
    if (result == E_ABORT || result == E_OUTOFMEMORY) return result;
  }
  return S_FALSE;
}

}  // namespace quorvex::archive
