/*
 * Runs "Parse String", "Replace String" and "Convert Case" on script variables. ParseString sets a
 * split position, a skip and a keep offset according to the mode. It then cuts the source into two
 * 1-based inclusive ranges with Characters and trims them if asked. RunParseString stores the two
 * parts under the upper-cased output names. RunReplaceString changes the named variable in place,
 * and RunConvertCase rewrites a variable in upper or lower case.
 */
#include "commands/string_commands.h"

#include "commands/command_conventions.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

// Blanks and control characters: every code unit up to the space.
Text Trimmed(TextView text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && text[begin] <= u' ') ++begin;
  while (end > begin && text[end - 1] <= u' ') --end;
  return Text(text.substr(begin, end - begin));
}

// Characters from..to of text, 1-based and inclusive, clipped to the text.
Text Characters(TextView text, int64_t from, int64_t to) {
  // E.g. for "abcdef", 0 to 9 is clipped to 1..6, and 5 to 3 gives "".
  if (from < 1) from = 1;
  const int64_t length = static_cast<int64_t>(text.size());
  if (to > length) to = length;
  if (from > to) return Text();
  return Text(text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
}

Text ReplaceFirst(TextView text, TextView pattern, TextView replacement, bool ignoreCase) {
  // Only the first match is replaced; an empty pattern, or no match, returns the text unchanged.
  if (pattern.empty()) return Text(text);
  const size_t found = ignoreCase ? FindIgnoreCase(text, pattern) : text.find(pattern);
  if (found == TextView::npos) return Text(text);
  Text result(text.substr(0, found));
  result.append(replacement).append(text.substr(found + pattern.size()));
  return result;
}

}  // namespace

ParsedParts ParseString(TextView source, TextView pattern, int32_t mode, bool trim, bool ignoreCase) {
  // Case is ignored by lowering both texts for the search only; the parts are cut from source
  // itself.
  const Text searchedText = ignoreCase ? LowerText(source) : Text(source);
  const Text searchedPattern = ignoreCase ? LowerText(pattern) : Text(pattern);
  const int64_t length = static_cast<int64_t>(source.size());
  int64_t position = 0;
  int64_t skip = 1;
  int64_t keep = 1;
  int32_t count = 0;

  switch (mode) {
    // E.g. "key=value" with "=": found at 3, so position 4 and skip 1, giving first 1..3 "key" and
    // second from 5 "value"; not found gives position length + 1, so the whole text goes to first.
    case static_cast<int32_t>(ParseMode::FirstOccurrence): {
      skip = static_cast<int64_t>(pattern.size());
      const size_t found = searchedPattern.empty() ? Text::npos : searchedText.find(searchedPattern);
      position = found == Text::npos ? length + 1 : static_cast<int64_t>(found) + 1;
      break;
    }
    case static_cast<int32_t>(ParseMode::LastOccurrence): {
      skip = static_cast<int64_t>(pattern.size());
      const size_t found = searchedPattern.empty() ? Text::npos : searchedText.rfind(searchedPattern);
      // Not found: position 1 with skip 0 leaves first empty and puts the whole text in second.
      if (found == Text::npos) {
        position = 1;
        skip = 0;
      } else {
        position = static_cast<int64_t>(found) + 1;
      }
      break;
    }
    case static_cast<int32_t>(ParseMode::CountFromLeft):
      // With keep 0, "3" on "abcdef" gives "abc" and "def"; a count of 0 leaves first empty and
      // second whole; a pattern that is not a number leaves position 0, so both parts are empty.
      keep = 0;
      if (ParseInt32(pattern, count)) {
        position = count;
        if (count == 0) {
          position = 1;
          keep = 1;
          skip = -1;
        }
      }
      break;
    case static_cast<int32_t>(ParseMode::CountFromRight):
      keep = 0;
      // E.g. "2" on "abcdef" gives position 4, so first is "abcd" and second is "ef".
      if (ParseInt32(pattern, count)) position = length - count;
      break;
    // Any other mode leaves position 0 and both parts empty.
    default:
      break;
  }

  ParsedParts parts;
  if (position != 0) {
    parts.first = Characters(source, 1, position - keep);
    parts.second = Characters(source, position + skip, length);
  }
  if (trim) {
    parts.first = Trimmed(parts.first);
    parts.second = Trimmed(parts.second);
  }
  return parts;
}

void RunParseString(CommandContext& context) {
  const Text source = PathParameter(context, 1);
  const Text pattern = PathParameter(context, 2);
  const Text firstName = RawParameter(context, 3);
  const Text secondName = RawParameter(context, 4);
  DeclareOutput(firstName);
  DeclareOutput(secondName);
  const int32_t mode = NumberParameter(context, 5);

  const ParsedParts parts =
      ParseString(source, pattern, mode, FlagParameter(context, 6), FlagParameter(context, 7));
  const Text origin = OriginOf(context);
  // An empty output name is skipped; the others are set under their upper-cased form.
  if (!firstName.empty()) SetVariable(UpperText(firstName), parts.first, origin);
  if (!secondName.empty()) SetVariable(UpperText(secondName), parts.second, origin);
}

void RunReplaceString(CommandContext& context) {
  const Text name = OutputName(RawParameter(context, 1));
  // The source, pattern and replacement all pass through NewlinesToText before matching.
  const Text source = NewlinesToText(GetVariable(name));
  const Text pattern = NewlinesToText(ExpandedParameter(context, 2));
  const Text replacement = NewlinesToText(ExpandedParameter(context, 3));
  const bool ignoreCase = FlagParameter(context, 4);

  Text result;
  // Parameter 5 chooses replacing every match instead of only the first.
  if (FlagParameter(context, 5)) {
    result = ignoreCase ? ReplaceAllIgnoreCase(source, pattern, replacement) : ReplaceAll(source, pattern, replacement);
  } else {
    result = ReplaceFirst(source, pattern, replacement, ignoreCase);
  }
  SetVariable(name, result, OriginOf(context));
}

void RunConvertCase(CommandContext& context) {
  const Text name = RawParameter(context, 1);
  // The value is expanded with ExpandPath before its case changes, and is written back under the
  // same name.
  const Text value = ExpandPath(GetVariable(name));
  AssignVariable(name, FlagParameter(context, 2) ? UpperText(value) : LowerText(value), OriginOf(context));
}

}  // namespace quorvex
