/*
 * Validates and compares archive item names. SafeRelativePath splits an item path on both
 * separators, rejects any segment that could escape the destination or name a device, and rebuilds
 * the rest with backslashes. Patterns pass through NormalizeEntry, and EntryMatches tests them
 * with a wildcard matcher against the item path and each folder above it. Every comparison folds
 * one code unit at a time through LowerUnit, so SameName, FoldedName and matching all agree.
 */
#include "archive/item_names.h"

#include <vector>

#include "platform/text.h"

namespace quorvex::archive {
namespace {

wchar_t Fold(wchar_t c) { return static_cast<wchar_t>(LowerUnit(static_cast<char16_t>(c))); }

bool IsReservedDeviceName(std::wstring_view segment) {
  // Windows ignores what follows the first dot and trailing spaces when it
  // decides that a name is a device.
  std::wstring_view base = segment.substr(0, segment.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  std::wstring upper;
  // Example: "com1 .txt" gives base "com1 ", trimmed to "com1" and uppercased to "COM1", which is
  // reserved.
  for (wchar_t c : base) upper += static_cast<wchar_t>(UpperUnit(static_cast<char16_t>(c)));
  static const wchar_t* const fixed[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* name : fixed)
    if (upper == name) return true;
  if (upper.size() == 4 && (upper.compare(0, 3, L"COM") == 0 || upper.compare(0, 3, L"LPT") == 0)) {
    const wchar_t digit = upper[3];
    // Windows also treats the superscript digits as port numbers.
    if ((digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3')
      return true;
  }
  return false;
}

bool ForbiddenCharacter(wchar_t c) {
  return c < 0x20 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*' || c == L':';
}

bool Match(std::wstring_view pattern, std::wstring_view text) {
  // Iterative wildcard match with one backtracking point for the last '*'.
  size_t p = 0, t = 0, starP = std::wstring_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && (pattern[p] == L'?' || Fold(pattern[p]) == Fold(text[t]))) {
      ++p;
      ++t;
    } else if (starP != std::wstring_view::npos) {
      // On a mismatch after a '*', the star takes one more text character and matching resumes
      // after it: for "a*c" against "abxc", the star covers "b", then "bx", before "c" matches.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool SafeRelativePath(std::wstring_view itemPath, std::wstring& relative) {
  relative.clear();
  if (itemPath.empty()) return false;
  // Rooted paths ("\x", "/x", "\\server\share", "\\?\C:\x") and drives.
  if (itemPath[0] == L'\\' || itemPath[0] == L'/') return false;
  size_t start = 0;
  // The <= makes the loop visit the final segment after the last separator; start then becomes
  // size + 1, which ends it.
  while (start <= itemPath.size()) {
    size_t end = itemPath.find_first_of(L"\\/", start);
    if (end == std::wstring_view::npos) end = itemPath.size();
    const std::wstring_view segment = itemPath.substr(start, end - start);
    start = end + 1;
    // Example: "a//./b/" yields "a\b", since the empty and "." segments are skipped.
    if (segment.empty() || segment == L".") continue;
    for (wchar_t c : segment)
      if (ForbiddenCharacter(c)) return false;
    // Windows drops trailing dots and spaces, so a segment of only dots and
    // spaces would become "." or ".." or nothing.
    if (segment.find_first_not_of(L". ") == std::wstring_view::npos) return false;
    if (IsReservedDeviceName(segment)) return false;
    if (!relative.empty()) relative += L'\\';
    relative.append(segment);
  }
  // A path made only of "." and empty segments, such as "./", leaves nothing and is refused.
  return !relative.empty();
}

std::wstring NormalizeEntry(std::wstring_view entry) {
  std::wstring normal(entry);
  for (wchar_t& c : normal)
    if (c == L'/') c = L'\\';
  const size_t first = normal.find_first_not_of(L'\\');
  // A pattern of only separators normalizes to empty, which EntryMatches never matches.
  if (first == std::wstring::npos) return {};
  normal.erase(0, first);
  while (!normal.empty() && normal.back() == L'\\') normal.pop_back();
  return normal;
}

bool EntryMatches(std::wstring_view pattern, std::wstring_view itemPath) {
  if (pattern.empty()) return false;
  // The item itself, then each folder it lies in.
  for (size_t length = itemPath.size();;) {
    if (Match(pattern, itemPath.substr(0, length))) return true;
    // The search starts before the current end, so each round cuts off the last segment:
    // "dir\sub\a.txt" is tried whole, then "dir\sub", then "dir".
    const size_t separator = itemPath.find_last_of(L'\\', length == 0 ? 0 : length - 1);
    // A separator at index 0 would leave an empty prefix, so the search stops there.
    if (separator == std::wstring_view::npos || separator == 0) return false;
    length = separator;
  }
}

bool SameName(std::wstring_view left, std::wstring_view right) {
  if (left.size() != right.size()) return false;
  for (size_t i = 0; i < left.size(); ++i)
    if (Fold(left[i]) != Fold(right[i])) return false;
  return true;
}

std::wstring FoldedName(std::wstring_view name) {
  std::wstring folded;
  FoldNameInto(name, folded);
  return folded;
}

void FoldNameInto(std::wstring_view name, std::wstring& folded) {
  // resize keeps folded's capacity, so repeated calls with the same string stop allocating once it
  // is large enough.
  folded.resize(name.size());
  for (size_t i = 0; i < name.size(); ++i) folded[i] = Fold(name[i]);
}

}  // namespace quorvex::archive
