// Reads the four files of a native log into entries. A hardened reader: the
// files come from disk and may be truncated, torn by a crash, garbled or
// written by another engine, and every failure goes through one path that
// records an issue and keeps the rest readable.
//
// Line N of each file belongs to entry N. A line counts only when its line
// end (LF, or CR LF) is there: a torn last line is left out. When the files
// hold different numbers of lines, the entries are those all four files
// hold. A UTF-8 byte-order mark at the start of a file is skipped. An entry
// with a line that is not UTF-8 or holds a carriage return (which the writer
// never puts inside a line) is unreadable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "native/native_log_codec.h"
#include "platform/text.h"

namespace quorvex {

// The bytes of the four files; nothing for a file that is missing or could
// not be read.
struct NativeLogBytes {
  std::optional<std::string> elements;
  std::optional<std::string> data;
  std::optional<std::string> weight;
  std::optional<std::string> bitness;
};

// Something the reader left out or read with a default. entry is the
// 1-based entry it concerns, 0 for the files as a whole.
struct NativeLogIssue {
  size_t entry = 0;
  Text reason;
  bool operator==(const NativeLogIssue&) const = default;
};

struct NativeLogContents {
  std::vector<LogEntry> entries;  // entry N at index N - 1
  std::vector<NativeLogIssue> issues;
};

NativeLogContents ReadNativeLog(const NativeLogBytes& files);

// The lines of one file as the reader counts them: complete lines, and
// whether bytes without a line end follow the last one.
struct LogLineCount {
  size_t complete = 0;
  bool tornTail = false;
};
LogLineCount CountLogLines(std::string_view bytes);

// Whether bytes are well-formed UTF-8 (no stray continuation bytes,
// overlong forms, surrogates or code points beyond U+10FFFF).
bool IsWellFormedUtf8(std::string_view bytes);

}  // namespace quorvex
