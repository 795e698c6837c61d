/*
 * Writes an extraction request as five UTF-8 lines, each ended by CR LF, and reads it back. The
 * same line helpers carry the items file and the result line. A request read back after formatting
 * has the same fields as long as no field holds a line break.
 */
#include "media/extraction_request.h"

#include <algorithm>

#include "engine/value_helpers.h"

namespace quorvex {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string FormatExtractionRequest(const ExtractionRequest& request) {
  return FormatTextLines({request.archive, request.password, request.destination, Text(BoolText(request.withoutPaths)),
                          Text(BoolText(request.overwrite))});
}

ExtractionRequest ParseExtractionRequest(std::string_view utf8) {
  std::vector<Text> lines = ParseTextLines(utf8);
  // Padding to five lines lets a short or empty file read its missing fields as empty text and
  // false instead of indexing past the end.
  lines.resize(std::max<size_t>(lines.size(), 5));
  ExtractionRequest request;
  request.archive = lines[0];
  request.password = lines[1];
  request.destination = lines[2];
  request.withoutPaths = IsTrue(lines[3]);
  request.overwrite = IsTrue(lines[4]);
  return request;
}

std::string FormatTextLines(const std::vector<Text>& lines) {
  std::string text;
  for (const Text& line : lines) {
    text += TextToUtf8(line);
    text += "\r\n";
  }
  return text;
}

std::vector<Text> ParseTextLines(std::string_view utf8) {
  if (utf8.starts_with(kByteOrderMark)) utf8.remove_prefix(kByteOrderMark.size());
  std::vector<Text> lines;
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8.size();
    lines.push_back(Utf8ToText(utf8.substr(start, end - start)));
    // CR LF counts as one break, so "a\r\n\r\nb" gives "a", "", "b".
    if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n') ++end;
    // After a final break, start reaches the size and the loop ends without adding an empty line.
    start = end + 1;
  }
  return lines;
}

Text ItemsFilePath(TextView requestPath) { return Text(requestPath) + u"items"; }

}  // namespace quorvex
