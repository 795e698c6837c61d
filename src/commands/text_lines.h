// Text files as lines: the reader behind "Read from Text File", which takes
// one line at a time from a byte stream, and the whole-file form that
// "Write to Text File" loads and saves. Lines end at CR LF, LF or CR; a
// UTF-8 byte-order mark at the start of a file is not part of its text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace quorvex {

// Where the reader's bytes come from (an open file on Windows).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to size bytes; returns how many, 0 at the end. Throws
  // EEngineError when the bytes cannot be read.
  virtual size_t Read(char* buffer, size_t size) = 0;
};

// Reads lines from a source it does not own, through a buffer.
class LineReader {
 public:
  explicit LineReader(ByteSource& source) : source_(source) {}

  // True when no byte is left.
  bool AtEnd();
  // The next line's bytes without its line break; "" at the end.
  std::string ReadLine();

 private:
  bool Fill();

  ByteSource& source_;
  std::string buffer_;
  size_t position_ = 0;
  bool started_ = false;
};

// Whether bytes are well-formed UTF-8 (the files' encoding); callers decode
// anything else with the system's code page rather than lose characters.
bool IsUtf8(std::string_view bytes);

// The lines of a file's bytes; a final line break ends the last line rather
// than starting an empty one.
std::vector<std::string> SplitFileLines(std::string_view bytes);

// A file holding lines: UTF-8 with a byte-order mark, every line ending in
// CR LF. Line breaks inside a line are written as they are.
std::string ComposeFileLines(const std::vector<Text>& lines);

}  // namespace quorvex
