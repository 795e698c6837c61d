/*
 * Validates and writes the three-line identity file. ParseInstanceIdentity checks the size, skips
 * a byte-order mark, requires UTF-8 and splits the lines with SplitLines. It then checks each
 * field with IsBracedGuid and IsSingleEntryName and returns the first reason for refusal. When the
 * fields pass those checks, the output of ComposeInstanceIdentity parses back to the same
 * identity.
 */
#include "native/instance_identity.h"

#include <vector>

#include "commands/text_lines.h"

namespace quorvex {
namespace {

// Three GUID-sized lines and a title: anything much larger is not an
// identity file.
constexpr size_t kLargestFile = 4096;
constexpr size_t kLongestName = 255;

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Each CR, LF or CR LF ends one line, and no entry follows the last terminator. So "a\r\nb\r\n"
// gives two lines, while "a\n\n" gives "a" and one empty line.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    lines.push_back(bytes.substr(start, end - start));
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

InstanceIdentityParse Refused(std::string error) { return InstanceIdentityParse{std::nullopt, std::move(error)}; }

}  // namespace

bool IsBracedGuid(TextView text) {
  constexpr TextView kShape = u"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  if (text.size() != kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    // An "x" in the shape takes any hexadecimal digit of either case; every other position must
    // match the brace or hyphen exactly.
    if (kShape[i] == u'x' ? !IsHexDigit(text[i]) : text[i] != kShape[i]) return false;
  }
  return true;
}

bool IsSingleEntryName(TextView name) {
  if (name.empty() || name.size() > kLongestName || name == u"." || name == u"..") return false;
  for (const char16_t c : name) {
    if (c < 0x20 || c == 0x7F || c == u'\\' || c == u'/' || c == u':') return false;
  }
  // Names that end in a dot or a space are trimmed by the file system and
  // would name another entry.
  return name.back() != u'.' && name.back() != u' ';
}

InstanceIdentityParse ParseInstanceIdentity(std::string_view bytes) {
  if (bytes.size() > kLargestFile) return Refused("the file is larger than an identity file can be");
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!IsUtf8(bytes)) return Refused("the file is not UTF-8 text");
  const std::vector<std::string_view> lines = SplitLines(bytes);
  if (lines.size() < 3) return Refused("the file holds fewer than three lines");
  // Trailing empty lines are accepted, but any text after the third line is refused.
  for (size_t extra = 3; extra < lines.size(); ++extra) {
    if (!lines[extra].empty()) return Refused("the file holds more than three lines");
  }
  // The fields are converted before checking, so the checks see UTF-16 text rather than bytes.
  InstanceIdentity identity{Utf8ToText(lines[0]), Utf8ToText(lines[1]), Utf8ToText(lines[2])};
  if (!IsBracedGuid(identity.productCode)) return Refused("the product code is not a braced GUID");
  if (!IsBracedGuid(identity.revisionCode)) return Refused("the revision code is not a braced GUID");
  if (!IsSingleEntryName(identity.title)) return Refused("the title is empty or not a single registry key name");
  return InstanceIdentityParse{std::move(identity), {}};
}

std::string ComposeInstanceIdentity(const InstanceIdentity& identity) {
  return TextToUtf8(identity.productCode) + "\r\n" + TextToUtf8(identity.revisionCode) + "\r\n" +
         TextToUtf8(identity.title) + "\r\n";
}

}  // namespace quorvex
