/*
 * Implements the line reader and the helpers that split and join whole files. LineReader pulls 64
 * KiB chunks from its ByteSource into buffer_ and hands out lines from position_. It refills only
 * when the buffer is used up, and started_ makes the first fill also skip a leading UTF-8
 * byte-order mark. SplitFileLines does the same splitting on bytes held in memory, and
 * ComposeFileLines does the reverse join. IsUtf8 checks that bytes are well formed, so callers can
 * choose how to decode them.
 */
#include "commands/text_lines.h"

#include <cstdint>

namespace quorvex {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kChunk = 64 * 1024;

}  // namespace

// Returns true while an unread byte is buffered, and reads a new chunk only when position_ has
// reached the end. It returns false only after a read gives 0 bytes.
bool LineReader::Fill() {
  if (position_ < buffer_.size()) return true;
  buffer_.clear();
  position_ = 0;
  // The first fill gathers enough bytes to recognise a byte-order mark even
  // from a source that hands out fewer at a time.
  const size_t wanted = started_ ? 1 : kByteOrderMark.size();
  while (buffer_.size() < wanted) {
    const size_t have = buffer_.size();
    buffer_.resize(have + kChunk);
    const size_t got = source_.Read(buffer_.data() + have, kChunk);
    // The buffer is cut back to the bytes actually read, so buffer_.size() always marks the end of
    // valid data.
    buffer_.resize(have + got);
    if (got == 0) break;
  }
  if (!started_) {
    started_ = true;
    if (std::string_view(buffer_).starts_with(kByteOrderMark)) {
      position_ = kByteOrderMark.size();
      return Fill();  // the mark may have been all the first read gave
    }
  }
  return position_ < buffer_.size();
}

bool LineReader::AtEnd() { return !Fill(); }

std::string LineReader::ReadLine() {
  std::string line;
  while (Fill()) {
    const std::string_view rest = std::string_view(buffer_).substr(position_);
    // Stops at whichever of CR or LF comes first, so CR LF, LF and a lone CR each end one line.
    const size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      // There is no break in this chunk, so the rest joins the line and the loop refills to
      // continue it.
      line += rest;
      position_ = buffer_.size();
      continue;
    }
    line += rest.substr(0, end);
    const char breakCharacter = rest[end];
    position_ += end + 1;
    // A CR LF pair may straddle two reads.
    if (breakCharacter == '\r' && Fill() && buffer_[position_] == '\n') ++position_;
    return line;
  }
  // Reached when the source ends. It returns the last line without its break, or "" when nothing
  // was left.
  return line;
}

// Walks one sequence at a time. The lead byte gives the length (2 to 4) and the smallest code that
// length may encode, and each continuation byte must be 10xxxxxx and adds six bits.
bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the bytes counts as malformed.
    if (bytes.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values beyond U+10FFFF and surrogates. Example: C0 80 decodes to 0,
    // which is below the two-byte minimum of 0x80, so the check fails.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::vector<std::string> SplitFileLines(std::string_view bytes) {
  // A leading mark is skipped so that it never becomes part of the first line.
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
    // A CR followed by LF counts as one break. The loop ends when start reaches the size, so a
    // trailing break adds no empty line. Example: "a\r\nb\n" gives "a" and "b".
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

std::string ComposeFileLines(const std::vector<Text>& lines) {
  // Every file written starts with the mark, and each line, the last one included, ends in CR LF.
  // An empty list gives just the mark.
  std::string bytes(kByteOrderMark);
  for (const Text& line : lines) {
    bytes += TextToUtf8(line);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace quorvex
