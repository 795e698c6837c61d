// The setup image: the engine's program image followed by the compiled
// script (and possibly a signature block the reader never reaches).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvex {

// The size of the program image inside a file that starts with it: the
// largest end (raw data offset + raw data size) over its sections. The section
// table is found through the header's own optional-header size, which is
// right for 32- and 64-bit images alike. A COFF symbol table with its string
// table (an unstripped build) counts as part of the image. Pass the whole
// file: empty when the bytes are not a well-formed executable.
std::optional<uint64_t> StubSize(std::string_view image);

// What follows the program image: the appended script, or empty when the file
// carries none. Empty too when the file is not an executable.
std::string_view AppendedData(std::string_view wholeFile);

}  // namespace quorvex
