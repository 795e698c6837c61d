/*
 * Reads the four log files, entry by entry, into decoded entries. SplitLines cuts each file into
 * complete lines; CountLogLines uses the same split, so the count and the reader agree. Each
 * entry's four lines must be well-formed UTF-8 (checked through SequenceLength) and free of
 * carriage returns before DecodeLogEntry sees them. Every problem is appended to issues, with the
 * 1-based entry number or 0 for a whole file, and reading goes on.
 */
#include "native/native_log_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorvex {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct FileLines {
  std::vector<std::string_view> lines;  // complete lines, without their line ends
  bool tornTail = false;                // bytes after the last line end
};

FileLines SplitLines(std::string_view bytes) {
  FileLines file;
  // The mark is skipped only at the very start of the file.
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  size_t start = 0;
  while (start < bytes.size()) {
    // The final piece without a '\n' is not kept and only sets tornTail: "a\r\nb\nc" gives "a" and
    // "b", torn. A CR that is not just before LF stays in the line. Empty input gives no lines and
    // no torn tail.
    const size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      file.tornTail = true;
      break;
    }
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    file.lines.push_back(line);
    start = end + 1;
  }
  return file;
}

// The number of bytes of a well-formed sequence starting at bytes[i], or 0.
size_t SequenceLength(std::string_view bytes, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  // low and high narrow the first continuation byte. E0 needs A0 or more, excluding overlong
  // forms. ED allows at most 9F, excluding U+D800 to U+DFFF. F0 needs 90 or more, and F4 allows at
  // most 8F, keeping code points at or below U+10FFFF. Leads C0, C1 and F5 to FF fall to the else
  // and fail.
  uint8_t low = 0x80, high = 0xBF;  // range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the bytes is malformed.
  if (i + length > bytes.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

LogLineCount CountLogLines(std::string_view bytes) {
  const FileLines file = SplitLines(bytes);
  return LogLineCount{file.lines.size(), file.tornTail};
}

bool IsWellFormedUtf8(std::string_view bytes) {
  // Empty input is well-formed.
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

NativeLogContents ReadNativeLog(const NativeLogBytes& files) {
  NativeLogContents contents;
  const auto issue = [&](size_t entry, Text reason) { contents.issues.push_back({entry, std::move(reason)}); };

  const std::array<const std::optional<std::string>*, 4> sources = {&files.elements, &files.data, &files.weight,
                                                                     &files.bitness};
  static constexpr std::array<TextView, 4> kNames = {u"elements", u"data", u"weight", u"bitness"};
  std::array<FileLines, 4> split;
  // count becomes the smallest line count. A missing file forces it to 0, so no entry is read
  // then, yet the other files are still split so their torn tails are reported. With 5, 5, 4 and 5
  // lines, four entries are read and a disagreement issue is added.
  size_t count = SIZE_MAX;
  size_t longest = 0;
  for (size_t f = 0; f < 4; ++f) {
    if (!sources[f]->has_value()) {
      issue(0, u"the " + Text(kNames[f]) + u" file is missing or unreadable");
      count = 0;
      continue;
    }
    split[f] = SplitLines(**sources[f]);
    if (split[f].tornTail) issue(0, u"the " + Text(kNames[f]) + u" file ends in a line without its line end");
    count = std::min(count, split[f].lines.size());
    longest = std::max(longest, split[f].lines.size());
  }
  if (longest > count) {
    issue(0, u"the files disagree on the number of entries; lines beyond the shortest file are left out");
  }

  contents.entries.reserve(count);
  for (size_t n = 0; n < count; ++n) {
    const size_t number = n + 1;
    // The writer never puts a carriage return inside a line: one that is
    // there comes from damage, not from a text it logged.
    TextView problem;
    // The files are checked in order, stopping after the first with a problem. For the same line,
    // the carriage-return check runs after the UTF-8 check, so a line with both is reported as a
    // carriage return.
    for (size_t f = 0; f < 4 && problem.empty(); ++f) {
      if (!IsWellFormedUtf8(split[f].lines[n])) problem = u"not UTF-8 text";
      if (split[f].lines[n].find('\r') != std::string_view::npos) problem = u"a carriage return inside a line";
    }
    if (!problem.empty()) {
      issue(number, Text(problem));
      // The unreadable entry still takes its place, so later entry numbers and withdrawals stay
      // aligned.
      contents.entries.emplace_back(UnreadableEntry{Text(), Text(problem)});
      continue;
    }
    LogLines lines{Utf8ToText(split[0].lines[n]), Utf8ToText(split[1].lines[n]), Utf8ToText(split[2].lines[n]),
                   Utf8ToText(split[3].lines[n])};
    LogEntry entry = DecodeLogEntry(lines);
    if (const auto* unreadable = std::get_if<UnreadableEntry>(&entry)) {
      issue(number, unreadable->kind + u": " + unreadable->reason);
    } else if (std::holds_alternative<UndoElement>(entry) && !IsIntegerText(lines.weight)) {
      issue(number, u"weight '" + lines.weight + u"' is not a number; read as 0");
    }
    contents.entries.push_back(std::move(entry));
  }
  return contents;
}

}  // namespace quorvex
