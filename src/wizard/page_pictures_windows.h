// Pictures on pages: PNG, BMP, ICO (and JPEG) decoded through the Windows
// Imaging Component into a 32-bit premultiplied bitmap that AlphaBlend draws.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace quorvex {

struct DecodedPicture {
  HBITMAP bitmap = nullptr;  // the caller owns it (DeleteObject)
  int width = 0;
  int height = 0;
};

// Null bitmap when the bytes are no picture WIC can decode.
DecodedPicture DecodePicture(std::string_view bytes);

// A picture property's data as the form stream carries it: the picture
// class's name (a length byte and the name) and the class's own data, which
// for bitmaps and JPEG images starts with its size. The bytes of the image
// file inside.
std::string_view PictureFileBytes(std::string_view pictureData);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadPageFile(TextView path);

}  // namespace quorvex
