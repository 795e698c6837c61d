#include "components/selection_file.h"

#include <algorithm>

#include "commands/text_lines.h"
#include "engine/value_helpers.h"

namespace quorvex {
namespace {

// Selection files hold names, sizes and a few variables; anything this large
// is not one, and is refused before it is split into lines.
constexpr size_t kLargestFile = 64u << 20;

Text OneLine(TextView item) {
  Text line = ReplaceAll(item, u"\r\n", kNewlineMarker);
  line = ReplaceAll(line, u"\r", kNewlineMarker);
  return ReplaceAll(line, u"\n", kNewlineMarker);
}

void AppendPairs(std::vector<Text>& lines, const std::vector<std::pair<Text, Text>>& pairs) {
  for (const auto& [name, value] : pairs) {
    lines.push_back(OneLine(name));
    lines.push_back(OneLine(value));
  }
}

// A list item "$" would end its section early and shift every section after
// it, so the file cannot hold one: such an item is left out, and in the
// parallel names and states, or in a size pair, its partner with it.
bool CannotBeListed(TextView item) { return item == kSectionEnd; }

void AppendSection(std::vector<Text>& lines, const std::vector<Text>& items) {
  for (const Text& item : items) {
    if (!CannotBeListed(item)) lines.push_back(OneLine(item));
  }
  lines.emplace_back(kSectionEnd);
}

void AppendNamesAndStates(std::vector<Text>& lines, const SelectionFile& file) {
  std::vector<Text> names, states;
  for (size_t index = 0; index < std::max(file.names.size(), file.states.size()); ++index) {
    const bool named = index < file.names.size();
    if (named && CannotBeListed(file.names[index])) continue;
    if (named) names.push_back(file.names[index]);
    if (index < file.states.size()) states.push_back(file.states[index]);
  }
  AppendSection(lines, names);
  AppendSection(lines, states);
}

void AppendSizes(std::vector<Text>& lines, const std::vector<Text>& sizes) {
  for (size_t index = 0; index < sizes.size(); index += 2) {
    const bool paired = index + 1 < sizes.size();
    if (CannotBeListed(sizes[index]) || (paired && CannotBeListed(sizes[index + 1]))) continue;
    lines.push_back(OneLine(sizes[index]));
    if (paired) lines.push_back(OneLine(sizes[index + 1]));
  }
  lines.emplace_back(kSectionEnd);
}

// Takes the lines up to the next "$" (which it consumes) or the end.
std::optional<std::string> RefusalOf(std::string_view bytes) {
  if (bytes.size() > kLargestFile) {
    return "the file is larger than any selection file (" + std::to_string(bytes.size()) + " bytes)";
  }
  if (!IsUtf8(bytes)) return "the file is not UTF-8 text";
  return std::nullopt;
}

std::vector<Text> ReadSection(const std::vector<std::string>& lines, size_t& next) {
  std::vector<Text> items;
  while (next < lines.size()) {
    const std::string& line = lines[next++];
    if (line == "$") break;
    items.push_back(Utf8ToText(line));
  }
  return items;
}

}  // namespace

std::string ComposeSelectionFile(const SelectionFile& file) {
  std::vector<Text> lines;
  AppendNamesAndStates(lines, file);
  for (const auto* section : {&file.deleted, &file.hidden, &file.fixed}) AppendSection(lines, *section);
  AppendSizes(lines, file.sizes);
  for (const Text& line : file.folderLines) lines.push_back(OneLine(line));
  // Pairs are read from the fifth line after the sixth "$" on.
  if (!file.pairs.empty()) {
    for (size_t line = file.folderLines.size(); line < 4; ++line) lines.emplace_back();
  }
  AppendPairs(lines, file.pairs);
  return ComposeFileLines(lines);
}

SelectionFileParse ParseSelectionFile(std::string_view bytes) {
  SelectionFileParse result;
  if (auto refusal = RefusalOf(bytes)) {
    result.error = std::move(*refusal);
    return result;
  }
  const std::vector<std::string> lines = SplitFileLines(bytes);
  SelectionFile file;
  size_t next = 0;
  for (auto* section : {&file.names, &file.states, &file.deleted, &file.hidden, &file.fixed, &file.sizes}) {
    *section = ReadSection(lines, next);
  }
  for (int line = 0; line < 4 && next < lines.size(); ++line) file.folderLines.push_back(Utf8ToText(lines[next++]));
  for (; next + 1 < lines.size(); next += 2) {
    file.pairs.emplace_back(Utf8ToText(lines[next]), Utf8ToText(lines[next + 1]));
  }
  result.file = std::move(file);
  return result;
}

SelectionFileUpdate ReplaceSelectionPairs(std::string_view bytes, const std::vector<std::pair<Text, Text>>& pairs) {
  SelectionFileUpdate result;
  if (auto refusal = RefusalOf(bytes)) {
    result.error = std::move(*refusal);
    return result;
  }
  const std::vector<std::string> lines = SplitFileLines(bytes);
  std::vector<Text> kept;
  int sectionEnds = 0;
  size_t next = 0;
  while (next < lines.size() && sectionEnds < 6) {
    if (lines[next] == "$") ++sectionEnds;
    kept.push_back(Utf8ToText(lines[next++]));
  }
  if (sectionEnds < 6 || lines.size() - next < 4) {
    result.error = "the file ends before its folder lines";
    return result;
  }
  for (int line = 0; line < 4; ++line) kept.push_back(Utf8ToText(lines[next++]));
  AppendPairs(kept, pairs);
  result.bytes = ComposeFileLines(kept);
  return result;
}

}  // namespace quorvex
