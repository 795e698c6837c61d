// Direct use of 7-Zip's engine (7z.dll): loading it from one full path, its
// table of archive formats, creating handler objects, and opening an archive
// stream by its content. Kept free of the library's own rules (entries,
// callbacks, error codes) so that tools and benchmarks can drive 7z.dll the
// same way the library does, with nothing in between.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/seven_zip_headers.h"

namespace quorvex::archive {

struct ArchiveFormat {
  uint32_t index = 0;  // in 7z.dll's format table
  std::wstring name;   // "7z", "zip", "tar", "gzip", "bzip2", "xz", "wim", ...
  GUID classId{};
  std::vector<std::wstring> extensions;  // without the dot: "7z", "tar tgz"... split
  std::vector<std::string> signatures;
  uint32_t signatureOffset = 0;
  uint32_t flags = 0;  // NArcInfoFlags
  bool canUpdate = false;
  Func_IsArc isArc = nullptr;
};

class SevenZipEngine {
 public:
  // Loads the DLL at dllPath, which must be a full path: the DLL search order
  // is never consulted. On failure returns null and describes why in error.
  static std::unique_ptr<SevenZipEngine> Load(const std::wstring& dllPath, std::wstring& error);

  SevenZipEngine(const SevenZipEngine&) = delete;
  SevenZipEngine& operator=(const SevenZipEngine&) = delete;
  // The module stays loaded for the life of the process: handler objects and
  // coder threads of 7z.dll must never outlive its code.
  ~SevenZipEngine() = default;

  HMODULE module() const { return module_; }
  const std::wstring& path() const { return path_; }
  const std::vector<ArchiveFormat>& formats() const { return formats_; }

  // Format by 7-Zip's name, without regard to case; null when unknown.
  const ArchiveFormat* FindFormat(std::wstring_view name) const;

  HRESULT CreateInArchive(const ArchiveFormat& format, IInArchive** archive) const;
  HRESULT CreateOutArchive(const ArchiveFormat& format, IOutArchive** archive) const;

 private:
  SevenZipEngine() = default;
  bool ReadFormats(std::wstring& error);

  HMODULE module_ = nullptr;
  std::wstring path_;
  Func_CreateObject createObject_ = nullptr;
  Func_GetNumberOfFormats getNumberOfFormats_ = nullptr;
  Func_GetHandlerProperty2 getHandlerProperty2_ = nullptr;
  Func_GetIsArc getIsArc_ = nullptr;
  std::vector<ArchiveFormat> formats_;
};

// Result of opening an archive by its content.
struct OpenedArchive {
  CMyComPtr<IInArchive> archive;
  const ArchiveFormat* format = nullptr;
};

// Opens stream as an archive of whatever format its content shows: formats
// whose signature matches come first, then formats whose own recogniser
// accepts the head of the file. Formats that 7-Zip opens only on request
// (flag kByExtOnlyOpen: Base64, whose recogniser takes many a line of plain
// text) are considered only when extension, the archive file's extension
// without the dot, is one of theirs. Returns S_OK, S_FALSE when no format
// recognises it, or the failure of the first handler that recognised the
// content but could not open it (E_ABORT from a callback, E_OUTOFMEMORY, a
// wrong password for encrypted headers...). The stream is positioned at 0.
HRESULT OpenArchiveByContent(const SevenZipEngine& engine, IInStream* stream, IArchiveOpenCallback* callback,
                             OpenedArchive& opened, std::wstring_view extension = {});

}  // namespace quorvex::archive
