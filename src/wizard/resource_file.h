// The container of a dialog definition. The builder writes a 32-bit resource
// file holding the form as an RCDATA resource; older form files wrap it in a
// 16-bit resource header instead, and a bare form stream is taken as it is.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvex {

inline constexpr uint16_t kResourceTypeRcData = 10;

// The data of the first non-empty RCDATA resource of fileBytes (or the whole
// of a bare stream, which starts with "TPF0"). A container that is damaged or
// holds no such resource throws FormByteFault with an offset in the file.
std::string_view FindFormResource(std::string_view fileBytes);

}  // namespace quorvex
