/*
 * Finds where a PE program image ends inside a file by walking its headers, so that data appended
 * behind it can be located. StubSize reads only through the ImageBytes interface: ReadUnsigned
 * decodes little-endian fields and HasSignature matches magic bytes. Any read that falls outside
 * the file makes the result empty. MemoryImage adapts an in-memory string_view, so AppendedData
 * reuses the same walk.
 */
#include "bootstrap/setup_image.h"

#include <cstring>

namespace quorvex {
namespace {

// The DOS header field that holds the file offset of the "PE\0\0" signature.
constexpr size_t kNewHeaderOffsetField = 0x3C;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint64_t kSymbolSize = 18;

// Little-endian, e.g. the bytes 0x34 0x12 at width 2 give 0x1234; widths above 8 are rejected.
bool ReadUnsigned(const ImageBytes& bytes, uint64_t offset, size_t width, uint64_t& value) {
  unsigned char field[8];
  if (width > sizeof field || !bytes.Read(offset, width, field)) return false;
  value = 0;
  for (size_t i = 0; i < width; ++i) value |= uint64_t{field[i]} << (8 * i);
  return true;
}

bool HasSignature(const ImageBytes& bytes, uint64_t offset, std::string_view signature) {
  unsigned char field[4];
  if (signature.size() > sizeof field || !bytes.Read(offset, signature.size(), field)) return false;
  return std::string_view(reinterpret_cast<const char*>(field), signature.size()) == signature;
}

class MemoryImage final : public ImageBytes {
 public:
  explicit MemoryImage(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool Read(uint64_t offset, size_t count, unsigned char* out) const override {
    // Written as a subtraction so that offset + count cannot overflow; an offset equal to the size
    // still accepts a count of zero.
    if (offset > bytes_.size() || bytes_.size() - offset < count) return false;
    std::memcpy(out, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::string_view bytes_;
};

}  // namespace

std::optional<uint64_t> StubSize(const ImageBytes& image) {
  if (!HasSignature(image, 0, "MZ")) return std::nullopt;
  uint64_t peOffset = 0;
  if (!ReadUnsigned(image, kNewHeaderOffsetField, 4, peOffset)) return std::nullopt;
  if (!HasSignature(image, peOffset, std::string_view("PE\0\0", 4))) return std::nullopt;
  const uint64_t fileHeader = peOffset + 4;
  uint64_t sectionCount = 0;
  uint64_t optionalHeaderSize = 0;
  if (!ReadUnsigned(image, fileHeader + 2, 2, sectionCount) ||
      !ReadUnsigned(image, fileHeader + 16, 2, optionalHeaderSize)) {
    return std::nullopt;
  }
  // The section table follows the 4-byte signature, the 20-byte file header and an optional header
  // of the size read above.
  const uint64_t sectionTable = fileHeader + kFileHeaderSize + optionalHeaderSize;
  uint64_t end = 0;
  for (uint64_t section = 0; section < sectionCount; ++section) {
    const uint64_t header = sectionTable + section * kSectionHeaderSize;
    uint64_t rawSize = 0;
    uint64_t rawOffset = 0;
    if (!ReadUnsigned(image, header + 16, 4, rawSize) || !ReadUnsigned(image, header + 20, 4, rawOffset)) {
      return std::nullopt;
    }
    // The order of the sections does not matter, e.g. sections at 0x600 (size 0x1000) and 0x400
    // (size 0x200) give an end of 0x1600.
    if (rawOffset + rawSize > end) end = rawOffset + rawSize;
  }
  // An engine linked without stripping carries a COFF symbol table and its
  // string table behind the sections; both belong to the program image, or
  // a script appended to such an engine would be read from inside them.
  uint64_t symbolTable = 0;
  uint64_t symbolCount = 0;
  if (!ReadUnsigned(image, fileHeader + 8, 4, symbolTable) || !ReadUnsigned(image, fileHeader + 12, 4, symbolCount)) {
    return std::nullopt;
  }
  if (symbolTable != 0) {
    // COFF symbol records are 18 bytes each; the string table starts right after them, and its
    // first four bytes give its size.
    const uint64_t stringTable = symbolTable + symbolCount * kSymbolSize;
    uint64_t stringTableSize = 0;
    if (!ReadUnsigned(image, stringTable, 4, stringTableSize)) return std::nullopt;
    if (stringTable + stringTableSize > end) end = stringTable + stringTableSize;
  }
  return end;
}

std::optional<uint64_t> StubSize(std::string_view image) { return StubSize(MemoryImage(image)); }

std::string_view AppendedData(std::string_view wholeFile) {
  const std::optional<uint64_t> stub = StubSize(wholeFile);
  // A stub that reaches or passes the file's end means nothing is appended.
  if (!stub || *stub >= wholeFile.size()) return {};
  return wholeFile.substr(*stub);
}

}  // namespace quorvex
