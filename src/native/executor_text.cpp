/*
 * Pure text helpers for the executors. They handle field access, backslash handling, the registry
 * step text, and the upward walk that lists folders or keys still to be created. They also convert
 * between hex, UTF-16 bytes and multi-strings, take an item out of a comma list, and combine
 * environment text. Byte conversions are little-endian UTF-16, and an odd trailing byte is
 * ignored.
 */
#include "native/executor_text.h"

#include <utility>

namespace quorvex {
namespace {

int HexDigit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

// Every unit up to and including the space counts as blank, control characters too.
TextView Trimmed(TextView text) {
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
  return text;
}

// The top of a folder path, which is never listed as created: "C:",
// "\\server\share", "\\?\C:" and the like.
bool IsFolderTop(TextView folder) {
  if (folder.size() == 2 && folder[1] == u':') return true;
  // A "\\?\" prefix is dropped and the rest checked; the bare prefix is also a top.
  if (folder.starts_with(u"\\\\?\\")) return IsFolderTop(folder.substr(4)) || folder.size() <= 4;
  if (folder.starts_with(u"\\\\")) {
    // \\server\share: the share is the top.
    const size_t server = folder.find(u'\\', 2);
    // "\\server" and "\\server\share" are tops; anything deeper is not.
    return server == TextView::npos || folder.find(u'\\', server + 1) == TextView::npos;
  }
  return folder.empty();
}

std::vector<Text> MissingUpwards(Text path, const std::function<bool(const Text&)>& exists,
                                 const std::function<bool(TextView)>& isTop) {
  std::vector<Text> missing;
  // Example: "C:\a\b" with neither folder existing lists "C:\a\b", then "C:\a", and stops at the
  // top "C:". A path without a backslash lists itself and stops.
  while (!path.empty() && !isTop(path) && !exists(path)) {
    missing.push_back(path);
    const size_t slash = path.rfind(u'\\');
    if (slash == Text::npos) break;
    path.resize(slash);
  }
  return missing;
}

}  // namespace

Text FieldAt(const std::vector<Text>& fields, size_t index) {
  return index < fields.size() ? fields[index] : Text();
}

Text EndingWithBackslash(TextView text) {
  Text result(text);
  // An empty text becomes "\".
  if (result.empty() || result.back() != u'\\') result.push_back(u'\\');
  return result;
}

Text WithoutTrailingBackslash(TextView text) {
  while (text.size() > 1 && text.back() == u'\\') text.remove_suffix(1);
  return Text(text);
}

Text RegistryStepText(TextView rootName, TextView key, TextView valueName, TextView data) {
  Text text;
  // Example: "HKLM", "Software\X", "Name", "1" give "HKLM\Software\X\Name\1"; an empty part adds
  // nothing.
  for (TextView part : {rootName, key, valueName}) {
    text += part;
    if (!part.empty() && part.back() != u'\\') text.push_back(u'\\');
  }
  text += data;
  return text;
}

std::vector<Text> MissingFolders(TextView folder, const std::function<bool(const Text&)>& exists) {
  return MissingUpwards(WithoutTrailingBackslash(folder), exists, IsFolderTop);
}

std::vector<Text> MissingKeys(TextView key, const std::function<bool(const Text&)>& exists) {
  Text path(key);
  while (!path.empty() && path.front() == u'\\') path.erase(0, 1);
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  // Keys have no top, so the walk ends at an existing key or at the first-level key, which can
  // itself be listed.
  return MissingUpwards(path, exists, [](TextView) { return false; });
}

std::vector<uint8_t> HexPairsToBytes(TextView data) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const int high = HexDigit(data[i]);
    const int low = HexDigit(data[i + 1]);
    if (high < 0 || low < 0) break;
    // Example: "1F" gives 31; "1G" stops the conversion there.
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::vector<Text> MultiStringItems(const std::vector<uint8_t>& bytes) {
  Text all(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  std::vector<Text> items;
  size_t start = 0;
  // Using <= lets text without a final zero still yield its last item. Example: "a\0b\0\0" splits
  // into "a", "b", "", "", and only the trailing empties are dropped, so inner empty items stay.
  while (start <= all.size()) {
    size_t end = all.find(u'\0', start);
    if (end == Text::npos) end = all.size();
    items.emplace_back(all.substr(start, end - start));
    start = end + 1;
  }
  while (!items.empty() && items.back().empty()) items.pop_back();
  return items;
}

std::vector<uint8_t> MultiStringBytes(const std::vector<Text>& items) {
  std::vector<uint8_t> bytes;
  auto put = [&bytes](char16_t unit) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  };
  for (const Text& item : items) {
    for (char16_t unit : item) put(unit);
    put(u'\0');
  }
  // The extra zero ends the list; an empty list becomes two zero bytes.
  put(u'\0');
  return bytes;
}

std::vector<uint8_t> StringValueBytes(TextView text) {
  std::vector<uint8_t> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

Text StringOfValueBytes(const std::vector<uint8_t>& bytes) {
  Text text;
  // Stops at the first zero unit, so anything after the terminator is ignored.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

namespace {

// Whether text[at, at + length) is a whole item of the comma list: only
// blanks between it and the commas (or the ends) around it, so that
// removing "b" never cuts into "ab".
bool IsWholeItem(TextView text, size_t at, size_t length) {
  size_t previous = at;
  while (previous > 0 && text[previous - 1] <= u' ') --previous;
  size_t next = at + length;
  while (next < text.size() && text[next] <= u' ') ++next;
  // Example: removing "b" from "ab,b" rejects the "b," match at 1 because 'a' precedes it, then
  // accepts ",b" at 2, giving "ab".
  return (previous == 0 || text[previous - 1] == u',') && (next == text.size() || text[next] == u',');
}

}  // namespace

std::optional<Text> RemoveListItem(TextView text, TextView item) {
  // An empty item is never found.
  if (item.empty()) return std::nullopt;
  const Text value(item);
  // The pattern and where the item sits inside it.
  const std::pair<Text, size_t> patterns[] = {
      {value + u", ", 0}, {value + u",", 0}, {u", " + value, 2}, {u"," + value, 1}};
  // Patterns are tried in order and the first whole match wins, so a following separator is
  // removed before a preceding one. Example: "a, b, c" without "a" is "b, c".
  for (const auto& [pattern, itemOffset] : patterns) {
    for (size_t at = FindIgnoreCase(text, pattern); at != TextView::npos; at = FindIgnoreCase(text, pattern, at + 1)) {
      if (!IsWholeItem(text, at + itemOffset, value.size())) continue;
      Text result(text);
      result.erase(at, pattern.size());
      return result;
    }
  }
  // The item alone, blanks aside, leaves "" so that the key goes.
  if (EqualsIgnoreCase(Trimmed(text), item)) return Text();
  return std::nullopt;
}

Text CombinedEnvironmentText(TextView current, TextView value, int mode) {
  if (mode == 0) return Text(value) + Text(current);
  if (mode == 1) return Text(current) + Text(value);
  return Text(value);
}

std::optional<Text> EnvironmentWithout(TextView current, TextView value) {
  if (current.empty() || value.empty()) return std::nullopt;
  // Case-sensitive, and only the first occurrence is removed.
  const size_t at = current.find(value);
  if (at == TextView::npos) return std::nullopt;
  Text result(current);
  result.erase(at, value.size());
  return result;
}

bool HasWildcard(TextView text) { return text.find_first_of(u"*?") != TextView::npos; }

}  // namespace quorvex
