/*
 * Parses the assembly-cache tool's inputs without calling the system. ArgumentsAfterProgram cuts
 * the raw command line after the program name. UninstallTarget accepts only a lone /u or -u switch
 * followed by a name. RuntimeVersionFromConfiguration scans the configuration bytes for the first
 * supportedRuntime element outside a comment and returns its version attribute. The scan is plain
 * text search, not an XML parse.
 */
#include "commands/assembly_cache_tool/assembly_tool_rules.h"

namespace quorvex {
namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

TextView TrimBlanks(TextView text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == ':' || c == '.';
}

// The value of attribute name inside one element's text (between its "<"
// and ">"), quoted with ' or ".
std::optional<std::string_view> AttributeValue(std::string_view element, std::string_view name) {
  for (size_t at = element.find(name); at != std::string_view::npos; at = element.find(name, at + 1)) {
    // A match glued to a name character is the tail of a longer attribute, for example "xversion",
    // and is skipped.
    if (at == 0 || IsNameCharacter(element[at - 1])) continue;
    size_t cursor = at + name.size();
    while (cursor < element.size() && (element[cursor] == ' ' || element[cursor] == '\t' || element[cursor] == '\r' ||
                                       element[cursor] == '\n')) {
      ++cursor;
    }
    // A match not followed by "=" lies inside some value or text, so the search goes on.
    if (cursor >= element.size() || element[cursor] != '=') continue;
    ++cursor;
    while (cursor < element.size() && (element[cursor] == ' ' || element[cursor] == '\t')) ++cursor;
    if (cursor >= element.size() || (element[cursor] != '"' && element[cursor] != '\'')) continue;
    const char quote = element[cursor];
    const size_t end = element.find(quote, cursor + 1);
    // An unclosed quote ends the search with nothing.
    if (end == std::string_view::npos) return std::nullopt;
    return element.substr(cursor + 1, end - cursor - 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Text> UninstallTarget(TextView arguments) {
  arguments = TrimBlanks(arguments);
  // Accepts "/u" or "-u" in either case.
  if (arguments.size() < 2 || (arguments[0] != u'/' && arguments[0] != u'-') ||
      (arguments[1] != u'u' && arguments[1] != u'U')) {
    return std::nullopt;
  }
  // "/u" must stand alone: "/uf" is another switch.
  if (arguments.size() > 2 && !IsBlank(arguments[2])) return std::nullopt;
  TextView name = TrimBlanks(arguments.substr(2));
  // Quotes are dropped only when both ends have one. A quoted name with blanks inside the quotes,
  // such as "\" A \"", trims to "A".
  if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"') name = name.substr(1, name.size() - 2);
  name = TrimBlanks(name);
  if (name.empty()) return std::nullopt;
  return Text(name);
}

TextView ArgumentsAfterProgram(TextView commandLine) {
  size_t at = 0;
  while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
  if (at < commandLine.size() && commandLine[at] == u'"') {
    const size_t close = commandLine.find(u'"', at + 1);
    // A quoted program name with no closing quote leaves no arguments, so the tool prints its
    // usage.
    if (close == TextView::npos) return TextView();
    at = close + 1;
  } else {
    while (at < commandLine.size() && !IsBlank(commandLine[at])) ++at;
  }
  // Leading blanks are kept here; UninstallTarget trims them.
  return commandLine.substr(at);
}

Text RuntimeVersionFromConfiguration(std::string_view bytes) {
  constexpr std::string_view kElement = "<supportedRuntime";
  for (size_t at = bytes.find(kElement); at != std::string_view::npos; at = bytes.find(kElement, at + 1)) {
    const size_t nameEnd = at + kElement.size();
    if (nameEnd < bytes.size() && IsNameCharacter(bytes[nameEnd])) continue;  // a longer element name
    // Inside a comment it does not count.
    const size_t commentOpen = bytes.rfind("<!--", at);
    // When the last "<!--" before the match has no "-->" until after it, the match lies inside
    // that comment.
    if (commentOpen != std::string_view::npos && bytes.find("-->", commentOpen) > at) continue;
    const size_t close = bytes.find('>', nameEnd);
    // An element never closed by ">" ends the search with no version.
    if (close == std::string_view::npos) return Text();
    const std::optional<std::string_view> version = AttributeValue(bytes.substr(nameEnd, close - nameEnd), "version");
    // A missing version attribute gives empty text, the same as no element.
    return version.has_value() ? Utf8ToText(*version) : Text();
  }
  return Text();
}

}  // namespace quorvex
