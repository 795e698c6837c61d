/*
 * Turns picture data into drawable bitmaps and reads whole files for pages. PictureFileBytes
 * strips the form stream's wrapping from a picture property, leaving the image file bytes that
 * DecodePicture runs through a WIC decoder and format converter. The result is a top-down, 32-bit,
 * premultiplied DIB section. ReadPageFile loads a file into memory in one read, with a size cap.
 * Each function reports failure by an empty result, never by an exception.
 */
#include "wizard/page_pictures_windows.h"

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <cstring>

#include "platform/com_scope.h"
#include "platform/file_handle.h"
#include "platform/wide_text.h"

namespace quorvex {

DecodedPicture DecodePicture(std::string_view bytes) {
  DecodedPicture result;
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return result;
  ComReference<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              factory.Slot()))) {
    return result;
  }
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (memory == nullptr) return result;
  std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
  GlobalUnlock(memory);
  ComReference<IStream> stream;
  // With TRUE the stream takes ownership of the global memory and frees it when released, so the
  // memory is freed by hand only when the stream could not be made.
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, reinterpret_cast<IStream**>(stream.Slot())))) {
    GlobalFree(memory);
    return result;
  }
  ComReference<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                              reinterpret_cast<IWICBitmapDecoder**>(decoder.Slot())))) {
    return result;
  }
  ComReference<IWICBitmapFrameDecode> frame;
  // Only the first frame is decoded, so an image holding several frames yields whichever one its
  // decoder lists first.
  if (FAILED(decoder->GetFrame(0, reinterpret_cast<IWICBitmapFrameDecode**>(frame.Slot())))) return result;
  ComReference<IWICFormatConverter> converter;
  // The converter yields premultiplied BGRA, whatever the source format, which is the layout
  // AlphaBlend needs with AC_SRC_ALPHA.
  if (FAILED(factory->CreateFormatConverter(reinterpret_cast<IWICFormatConverter**>(converter.Slot()))) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom))) {
    return result;
  }
  UINT width = 0, height = 0;
  // The 16384 limit bounds the buffer: at most 16384 × 16384 × 4 = 1,073,741,824 bytes, which
  // still fits the UINT sizes passed to CopyPixels.
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 16384 || height > 16384) {
    return result;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as WIC writes rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bitmap == nullptr) return result;
  // Rows are packed with a stride of width × 4 bytes, and a 32-bit DIB row needs no padding, so a
  // 10 × 3 picture fills exactly 120 bytes.
  if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE*>(pixels)))) {
    DeleteObject(bitmap);
    return result;
  }
  // From here the caller owns the bitmap handle; every earlier failure deleted it or never made
  // it.
  result.bitmap = bitmap;
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  return result;
}

std::string_view PictureFileBytes(std::string_view pictureData) {
  if (pictureData.empty()) return {};
  // The first byte is the length of the class name, so a 9-character name makes the class's own
  // data start at offset 10.
  const size_t nameLength = static_cast<unsigned char>(pictureData[0]);
  if (pictureData.size() < 1 + nameLength) return {};
  std::string_view rest = pictureData.substr(1 + nameLength);
  // Bitmaps and JPEG images carry their size first.
  if (rest.size() >= 4) {
    uint32_t size = 0;
    std::memcpy(&size, rest.data(), 4);
    // The 4-byte prefix, read in the machine's byte order, is dropped only when it equals the
    // number of bytes after it, for example 104 remaining bytes whose first four read as 100;
    // otherwise the data is returned whole as the image file.
    if (size == rest.size() - 4) rest.remove_prefix(4);
  }
  return rest;
}

std::optional<std::string> ReadPageFile(TextView path) {
  const Text terminated(path);
  // Reading still lets other processes hold the file open for writing.
  FileHandle file(CreateFileW(Wide(terminated), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  // Files over 0x10000000 bytes (256 MiB) are refused before any memory is allocated.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x10000000) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips ReadFile and yields an empty string rather than nullopt; a short read
  // counts as failure.
  if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                         read != bytes.size())) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace quorvex
