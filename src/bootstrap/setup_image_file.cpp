/*
 * ProgramFile gives ImageBytes access to a file on disk. Open reads the first 64 KiB once into
 * head_; Read answers header lookups from that copy and uses positioned file reads for anything
 * beyond it. ReadAppendedData ties these together: it opens the file, runs StubSize over it, then
 * calls ReadToEnd from the image's end. Only the headers and the appended tail are ever read.
 */
#include "bootstrap/setup_image_file.h"

#include <algorithm>
#include <cstring>

#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr size_t kHeadSize = 64 * 1024;
constexpr DWORD kLargestRead = 1u << 30;

}  // namespace

std::unique_ptr<ProgramFile> ProgramFile::Open(TextView path) {
  // The share flags let this handle coexist with other handles that hold read or delete access to
  // the same file.
  HANDLE handle = CreateFileW(Wide(Text(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  OwnedFile file(handle);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return nullptr;
  std::unique_ptr<ProgramFile> program(new ProgramFile(std::move(file), static_cast<uint64_t>(size.QuadPart)));
  // A file smaller than 64 KiB is read into head_ whole.
  program->head_.resize(static_cast<size_t>(std::min<uint64_t>(program->size_, kHeadSize)));
  if (!program->ReadFromFile(0, program->head_.size(), program->head_.data())) return nullptr;
  return program;
}

bool ProgramFile::Read(uint64_t offset, size_t count, unsigned char* out) const {
  if (offset > size_ || size_ - offset < count) return false;
  // Only requests lying wholly inside head_ are copied from it; one that straddles its end goes to
  // the file.
  if (offset + count <= head_.size()) {
    std::memcpy(out, head_.data() + offset, count);
    return true;
  }
  return ReadFromFile(offset, count, out);
}

std::optional<std::string> ProgramFile::ReadToEnd(uint64_t offset) const {
  // A tail longer than 0x7FFFFFFF bytes yields nothing instead of an allocation of that size.
  if (offset > size_ || size_ - offset > 0x7FFFFFFF) return std::nullopt;
  std::string bytes(static_cast<size_t>(size_ - offset), '\0');
  if (!ReadFromFile(offset, bytes.size(), bytes.data())) return std::nullopt;
  return bytes;
}

// Reads at an explicit position, so the reads never depend on a file
// pointer left by an earlier one.
bool ProgramFile::ReadFromFile(uint64_t offset, size_t count, void* out) const {
  auto* target = static_cast<char*>(out);
  while (count > 0) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // The count is clamped to 1 GiB per ReadFile call, since the call takes a DWORD; the loop
    // continues until every byte is read.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count, kLargestRead));
    DWORD got = 0;
    // A read returning zero bytes means the file ended early; treating it as failure keeps the
    // loop from spinning.
    if (!ReadFile(file_.get(), target, want, &got, &position) || got == 0) return false;
    target += got;
    offset += got;
    count -= got;
  }
  return true;
}

std::optional<std::string> ReadAppendedData(TextView path) {
  const std::unique_ptr<ProgramFile> file = ProgramFile::Open(path);
  if (!file) return std::nullopt;
  const std::optional<uint64_t> stubSize = StubSize(*file);
  // A file with no image or nothing behind it yields an empty string, which differs from nullopt
  // for a file that cannot be read.
  if (!stubSize || *stubSize >= file->Size()) return std::string();
  return file->ReadToEnd(*stubSize);
}

}  // namespace quorvex
