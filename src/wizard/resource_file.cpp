/*
 * Finds the form stream inside a dialog definition file. A bare stream is returned whole.
 * Otherwise the resource entries are walked one by one until a non-empty RCDATA entry turns up.
 * The 32-bit and 16-bit layouts each have their own walker, and both use identifier readers that
 * step over type and name fields. All reading goes through FormByteCursor, whose faults carry the
 * file offset of the damage, and reaching the end without a match is a fault too.
 */
#include "wizard/resource_file.h"

#include <string>

#include "wizard/form_byte_cursor.h"

namespace quorvex {
namespace {

constexpr std::string_view kFormSignature = "TPF0";
constexpr uint8_t kOrdinalMarker16 = 0xFF;
constexpr uint16_t kOrdinalMarker32 = 0xFFFF;
// Size, header size, the shortest type and name, and the fixed fields after
// them: the header of a 32-bit entry is never shorter.
constexpr uint32_t kShortest32BitHeader = 32;

// Rounds up to a multiple of four: 45 becomes 48, and 48 stays 48.
size_t AlignToFour(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

// A type or name field of a 32-bit entry: 0xFFFF and an ordinal, or a
// zero-terminated UTF-16 string. Returns the ordinal, or -1 for a string.
int ReadIdentifier32(FormByteCursor& cursor, std::string_view what) {
  const uint16_t first = cursor.ReadUInt16(what);
  if (first == kOrdinalMarker32) return cursor.ReadUInt16(what);
  // The unit already read counts as the string's first character, so a zero there means an empty
  // string.
  for (uint16_t unit = first; unit != 0;) unit = cursor.ReadUInt16(what);
  return -1;
}

// The same in a 16-bit file: 0xFF and an ordinal, or a zero-terminated
// ANSI string.
int ReadIdentifier16(FormByteCursor& cursor, std::string_view what) {
  const uint8_t first = cursor.ReadByte(what);
  if (first == kOrdinalMarker16) return cursor.ReadUInt16(what);
  for (uint8_t byte = first; byte != 0;) byte = cursor.ReadByte(what);
  return -1;
}

std::string_view FindIn32BitFile(std::string_view file) {
  FormByteCursor cursor(file);
  while (!cursor.AtEnd()) {
    const size_t entry = cursor.Position();
    const uint32_t dataSize = cursor.ReadUInt32("a resource entry's data size");
    const uint32_t headerSize = cursor.ReadUInt32("a resource entry's header size");
    if (headerSize < kShortest32BitHeader) {
      FormByteCursor::FailAt(entry + 4, "a resource entry's header size of " + std::to_string(headerSize) +
                                            " bytes is too small");
    }
    // Checked against the bytes left after entry, so dataStart below never lies past the end of
    // the file.
    if (headerSize > file.size() - entry) {
      FormByteCursor::FailAt(entry + 4, "a resource entry's header of " + std::to_string(headerSize) +
                                            " bytes runs past the end of the file");
    }
    // Type and name are read inside the header only.
    FormByteCursor header(file.substr(entry, headerSize));
    header.Skip(8, "a resource entry's sizes");
    int type;
    try {
      type = ReadIdentifier32(header, "a resource entry's type");
      ReadIdentifier32(header, "a resource entry's name");
    } catch (FormByteFault& fault) {
      // The header cursor counts from the entry's start, so its offset is shifted to a file
      // offset.
      fault.offset += entry;
      throw;
    }
    const size_t dataStart = entry + headerSize;
    if (dataSize > file.size() - dataStart) {
      FormByteCursor::FailAt(entry, "a resource of " + std::to_string(dataSize) +
                                        " bytes runs past the end of the file");
    }
    // An entry with no data is passed over whatever its type, as is any entry whose type is a
    // string (read as -1).
    if (type == kResourceTypeRcData && dataSize > 0) return file.substr(dataStart, dataSize);
    const size_t next = AlignToFour(dataStart + dataSize);
    // Clamped to the file size, so a last entry without padding ends the loop.
    cursor.MoveTo(next < file.size() ? next : file.size(), "the next resource entry");
  }
  FormByteCursor::FailAt(file.size(), "the resource file holds no form resource (RCDATA)");
}

std::string_view FindIn16BitFile(std::string_view file) {
  FormByteCursor cursor(file);
  while (!cursor.AtEnd()) {
    const size_t entry = cursor.Position();
    const int type = ReadIdentifier16(cursor, "a resource entry's type");
    ReadIdentifier16(cursor, "a resource entry's name");
    cursor.ReadUInt16("a resource entry's memory flags");
    const uint32_t dataSize = cursor.ReadUInt32("a resource entry's data size");
    // 16-bit entries carry no header size. The data follows the memory flags directly, and the
    // next entry follows the data without alignment.
    if (dataSize > cursor.Remaining()) {
      FormByteCursor::FailAt(entry, "a resource of " + std::to_string(dataSize) +
                                        " bytes runs past the end of the file");
    }
    const std::string_view data = cursor.ReadBytes(dataSize, "a resource");
    if (type == kResourceTypeRcData && dataSize > 0) return data;
  }
  FormByteCursor::FailAt(file.size(), "the resource file holds no form resource (RCDATA)");
}

}  // namespace

std::string_view FindFormResource(std::string_view fileBytes) {
  if (fileBytes.empty()) FormByteCursor::FailAt(0, "the file is empty");
  if (fileBytes.substr(0, kFormSignature.size()) == kFormSignature) return fileBytes;
  // A 16-bit file is recognised by the 0xFF that opens its first entry's type when that type is an
  // ordinal. Anything else without the signature is read as 32-bit.
  if (static_cast<uint8_t>(fileBytes[0]) == kOrdinalMarker16) return FindIn16BitFile(fileBytes);
  return FindIn32BitFile(fileBytes);
}

}  // namespace quorvex
