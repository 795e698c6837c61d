/*
 * Reads per-line data out of a loaded ScriptImage: parameters by line key, source position and
 * include depth from "text*number" items, and command headers by line index.
 */
#include "engine/script/script_image.h"

#include <string>

#include "engine/engine_error.h"

namespace quorvex {
namespace {

// Splits "<text>*<number>" at its last "*"; a missing or malformed number
// reads as 0.
template <typename Integer, typename Parse>
void SplitAtLastStar(TextView item, Text& text, Integer& number, Parse parse) {
  const size_t star = item.rfind(u'*');
  text = Text(item.substr(0, star == TextView::npos ? item.size() : star));
  number = 0;
  // A failed parse reads as 0 whatever it left in number; with no star the whole item is the text.
  if (star != TextView::npos && !parse(item.substr(star + 1), number)) number = 0;
}

}  // namespace

Text GetParameter(const ScriptImage& image, TextView lineKey, int n) {
  for (const HashedTextList& list : image.ParameterLists) {
    const int keyIndex = list.IndexOf(lineKey);
    if (keyIndex < 0) continue;
    // Key at index 5 with n = 2 gives item 7; n below 0, or an index at or past the end, throws.
    const int64_t index = static_cast<int64_t>(keyIndex) + n;
    if (n < 0 || index >= static_cast<int64_t>(list.Size())) {
      throw EEngineError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return list[static_cast<size_t>(index)];
  }
  return Text();
}

SourcePosition SourcePositionOf(const ScriptImage& image, size_t line) {
  SourcePosition position;
  if (line < image.SourceMap.size()) SplitAtLastStar(image.SourceMap[line], position.file, position.line, ParseInt64);
  return position;
}

IncludeInfo IncludeInfoOf(const ScriptImage& image, size_t line) {
  IncludeInfo info;
  if (line < image.IncludeDepths.size()) {
    SplitAtLastStar(image.IncludeDepths[line], info.returnVariable, info.depth, ParseInt32);
    if (info.depth == 0) info.returnVariable.clear();  // the main script's lines read "0*0"
  }
  return info;
}

Text GetCommandHeader(const ScriptImage& image, size_t line, MissingHeader missing) {
  // The line index is looked up as decimal text among the header lines, whose position also
  // indexes CommandHeaderNames.
  const int pair = image.CommandHeaderLines.IndexOf(IntToText(static_cast<int64_t>(line)));
  if (pair >= 0) return image.CommandHeaderNames[static_cast<size_t>(pair)];
  if (missing == MissingHeader::Allowed) return Text();
  throw EEngineError("Unable to obtain command headers. Please rebuild your project.");
}

}  // namespace quorvex
