// Archive item names: the safety rule for extraction and the wildcard
// matching of entries.
#pragma once

#include <string>
#include <string_view>

namespace quorvex::archive {

// The item path as a relative path below the destination, segments joined
// by backslashes ('/' is taken as a separator too, "." segments and empty
// segments are dropped). False when the path could leave the destination or
// name something other than a plain file: an absolute path, a drive, UNC or
// "\\?\" prefix, a ".." segment (or one Windows would shorten to it, such as
// ".. " or "..."), a ':' anywhere (drives, alternate streams), a reserved
// device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with or
// without an extension), control characters or one of < > " | ? *, or
// nothing left at all.
bool SafeRelativePath(std::wstring_view itemPath, std::wstring& relative);

// An entry pattern in the form items are compared: '/' as '\', leading and
// trailing backslashes removed.
std::wstring NormalizeEntry(std::wstring_view entry);

// True when the item's path, or one of the folders it lies in, matches the
// pattern: case-insensitive, '*' any run of characters (backslashes
// included), '?' one character. So "dir" and "dir\*" both take everything
// below "dir".
bool EntryMatches(std::wstring_view pattern, std::wstring_view itemPath);

// Case-insensitive equality of names (simple one-to-one mapping).
bool SameName(std::wstring_view left, std::wstring_view right);

// The name with each code unit folded as SameName and EntryMatches fold it:
// two names are the same name exactly when their folded forms are equal.
std::wstring FoldedName(std::wstring_view name);
void FoldNameInto(std::wstring_view name, std::wstring& folded);  // reuses folded's buffer

}  // namespace quorvex::archive
