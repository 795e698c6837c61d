// The setup image: the engine's program image followed by the compiled
// script (and possibly a signature block the reader never reaches).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvex {

// Random access to the bytes of a file that starts with a program image, so
// the image's size can be found from its headers without reading it all.
class ImageBytes {
 public:
  virtual ~ImageBytes() = default;
  virtual uint64_t Size() const = 0;
  // Copies `count` bytes at `offset` to `out`; false when they are not all
  // within the file or cannot be read.
  virtual bool Read(uint64_t offset, size_t count, unsigned char* out) const = 0;
};

// The size of the program image inside a file that starts with it: the
// largest end (raw data offset + raw data size) over its sections. The section
// table is found through the header's own optional-header size, which is
// right for 32- and 64-bit images alike. A COFF symbol table with its string
// table (an unstripped build) counts as part of the image. Empty when the
// bytes are not a well-formed executable. Only the headers and the string
// table's size field are read.
std::optional<uint64_t> StubSize(const ImageBytes& image);
// The same over a whole file held in memory.
std::optional<uint64_t> StubSize(std::string_view image);

// What follows the program image: the appended script, or empty when the file
// carries none. Empty too when the file is not an executable.
std::string_view AppendedData(std::string_view wholeFile);

}  // namespace quorvex
