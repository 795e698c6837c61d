// A program file read in place: the size of its program image from its
// headers, and the data appended behind it, without reading or copying the
// image itself (an engine built with debugging information is tens of
// megabytes, its appended script a few kilobytes).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "bootstrap/setup_image.h"
#include "platform/text.h"

namespace quorvex {

class ProgramFile final : public ImageBytes {
 public:
  // Null when the file cannot be opened for reading.
  static std::unique_ptr<ProgramFile> Open(TextView path);

  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, size_t count, unsigned char* out) const override;

  // The bytes from offset to the end of the file; empty when it cannot be
  // read.
  std::optional<std::string> ReadToEnd(uint64_t offset) const;

 private:
  struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
  };
  using OwnedFile = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

  ProgramFile(OwnedFile file, uint64_t size) : file_(std::move(file)), size_(size) {}
  bool ReadFromFile(uint64_t offset, size_t count, void* out) const;

  OwnedFile file_;
  uint64_t size_;
  // The headers are read once; the section table lies within them.
  std::string head_;
};

// The data appended behind a program file's image: empty when the file
// carries none or is not a program, nothing when it cannot be read.
std::optional<std::string> ReadAppendedData(TextView path);

}  // namespace quorvex
