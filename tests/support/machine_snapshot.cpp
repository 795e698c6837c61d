/*
 * Captures registry sub-trees and folder trees into one map sorted by location, whose values are
 * text descriptions, and compares two such maps. SnapshotScope only collects what to walk; a
 * registry tree is stored once for each view asked for. Capture walks every registry tree, then
 * every folder tree, recursively, writing into the snapshot's map through the unnamed-namespace
 * helpers below. Compare steps through two maps in order, sorting each location into added,
 * removed or changed, and Describe and SameMachineState turn that into a test failure message. A
 * value is written as readable text only when that text stands for exactly one data; otherwise its
 * bytes are shown, with a SHA-256 of long data.
 */
#include "tests/support/machine_snapshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/find_handle.h"
#include "platform/registry_key.h"
#include "platform/wide_text.h"
#include "tests/support/long_path.h"
#include "tests/support/sha256.h"

namespace quorvex::test_support {
namespace {

using Items = std::map<std::string, std::string>;

// The wchar_t data is read as char16_t, which matches because wchar_t is 16 bits on Windows.
std::string Utf8(std::wstring_view text) { return TextToUtf8(TextView(reinterpret_cast<const char16_t*>(text.data()), text.size())); }

// The prefix of every registry location; a root other than these four is written as its handle
// value in %p form.
std::string RootName(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return "HKLM";
  if (root == HKEY_CURRENT_USER) return "HKCU";
  if (root == HKEY_CLASSES_ROOT) return "HKCR";
  if (root == HKEY_USERS) return "HKU";
  char name[32];
  std::snprintf(name, sizeof name, "HKEY(%p)", static_cast<void*>(root));
  return name;
}

// Declared here and defined in the second unnamed namespace below, after the public functions that
// call them.
void CaptureRegistryTree(const SnapshotScope::RegistryTree& tree, Items& items);
void CaptureFolderTree(const std::wstring& path, Items& items);

}  // namespace

// Both adds two trees, the 64-bit view first. Only64 adds only the first, since it is not Only32,
// and Only32 adds only the second. The path is copied for the first entry and moved only into the
// last one.
SnapshotScope& SnapshotScope::AddRegistryTree(HKEY root, std::wstring path, RegistryViews views) {
  if (views != RegistryViews::Only32) registryTrees_.push_back({root, path, KEY_WOW64_64KEY});
  if (views != RegistryViews::Only64) registryTrees_.push_back({root, std::move(path), KEY_WOW64_32KEY});
  return *this;
}

// Trailing backslashes are dropped because the capture appends its own: "C:\dir\\" becomes
// "C:\dir", and its location becomes "C:\dir\". A lone "\" is kept.
SnapshotScope& SnapshotScope::AddFolderTree(std::wstring path) {
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  folderTrees_.push_back(std::move(path));
  return *this;
}

// All trees write into one map, so the order of the trees does not change the result. A tree added
// twice only overwrites the same locations.
MachineSnapshot MachineSnapshot::Capture(const SnapshotScope& scope) {
  MachineSnapshot snapshot;
  for (const SnapshotScope::RegistryTree& tree : scope.RegistryTrees()) CaptureRegistryTree(tree, snapshot.items_);
  for (const std::wstring& folder : scope.FolderTrees()) CaptureFolderTree(folder, snapshot.items_);
  return snapshot;
}

// A merge over two maps that are both sorted by the same string order, so each location is met
// once and each list comes out in location order. Example: before {a, b} and after {b, c} give a
// removed, b compared by its description, and c added.
SnapshotDifference Compare(const MachineSnapshot& before, const MachineSnapshot& after) {
  SnapshotDifference difference;
  auto old = before.Items().begin();
  auto now = after.Items().begin();
  while (old != before.Items().end() || now != after.Items().end()) {
    // Take the old side when the new side is used up or the old location sorts first; it exists
    // only before.
    if (now == after.Items().end() || (old != before.Items().end() && old->first < now->first)) {
      difference.removed.push_back({old->first, old->second, ""});
      ++old;
    } else if (old == before.Items().end() || now->first < old->first) {
      difference.added.push_back({now->first, "", now->second});
      ++now;
    } else {
      // Same location: it counts as changed only when the descriptions differ; equal items add
      // nothing.
      if (old->second != now->second) difference.changed.push_back({old->first, old->second, now->second});
      ++old;
      ++now;
    }
  }
  return difference;
}

// The groups always come in the order added, removed, changed, and each changed item takes three
// lines. An empty difference gives an empty text.
std::string SnapshotDifference::Describe() const {
  std::string text;
  if (!added.empty()) {
    text += "added (" + std::to_string(added.size()) + "):\n";
    for (const SnapshotChange& change : added) text += "  " + change.location + "  " + change.after + "\n";
  }
  if (!removed.empty()) {
    text += "removed (" + std::to_string(removed.size()) + "):\n";
    for (const SnapshotChange& change : removed) text += "  " + change.location + "  " + change.before + "\n";
  }
  if (!changed.empty()) {
    text += "changed (" + std::to_string(changed.size()) + "):\n";
    for (const SnapshotChange& change : changed) {
      text += "  " + change.location + "\n    before: " + change.before + "\n    after:  " + change.after + "\n";
    }
  }
  return text;
}

::testing::AssertionResult SameMachineState(const MachineSnapshot& before, const MachineSnapshot& after) {
  // Succeeds only when Compare finds nothing; the message is the Describe text after a fixed first
  // line.
  const SnapshotDifference difference = Compare(before, after);
  if (difference.Empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the machine differs:\n" << difference.Describe();
}

// ---- registry ----

namespace {

// An unknown type shows its number, so two different unknown types still describe differently.
std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK: return "REG_LINK";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_RESOURCE_LIST: return "REG_RESOURCE_LIST";
    case REG_FULL_RESOURCE_DESCRIPTOR: return "REG_FULL_RESOURCE_DESCRIPTOR";
    case REG_RESOURCE_REQUIREMENTS_LIST: return "REG_RESOURCE_REQUIREMENTS_LIST";
    case REG_QWORD: return "REG_QWORD";
    default: return "type " + std::to_string(type);
  }
}

// The bytes in hex; long data shows its start and its hash, which keeps
// the comparison exact.
std::string BytesText(const std::vector<BYTE>& data) {
  // At most 32 bytes are listed. For longer data the size and a hash of all of it are added, so a
  // change past byte 32 still changes the text. Example: 100 bytes of 7 give 32 times " 07", then
  // " ... (100 bytes, sha256 ...)". Empty data gives "bytes" alone.
  constexpr size_t kShown = 32;
  std::string text = "bytes";
  // Room for " xx" and the terminating zero.
  char hex[4];
  for (size_t i = 0; i < data.size() && i < kShown; ++i) {
    std::snprintf(hex, sizeof hex, " %02x", data[i]);
    text += hex;
  }
  if (data.size() > kShown) {
    text += " ... (" + std::to_string(data.size()) + " bytes, sha256 " + Sha256Hex(data.data(), data.size()) + ")";
  }
  return text;
}

// The UTF-16 units of the data when it is a whole number of them.
std::optional<std::wstring> Units(const std::vector<BYTE>& data) {
  // An odd count, such as the three bytes 'a', 0, 0, cannot be split into UTF-16 units, so the
  // caller falls back to bytes.
  if (data.size() % 2 != 0) return std::nullopt;
  std::wstring units(data.size() / 2, L'\0');
  // The bytes are copied into the units in the machine's own byte order.
  std::memcpy(units.data(), data.data(), data.size());
  return units;
}

// Printable as a quoted text: no zero and no control character, and (for
// list items) no quote, so that the text form stands for exactly one data.
bool Printable(std::wstring_view text, bool listItem) {
  for (wchar_t unit : text) {
    // Every unit below 0x20 is rejected, zero and line breaks included. In list form a quote is
    // rejected too, because items are quoted and joined with ", ".
    if (unit < 0x20 || (listItem && unit == L'"')) return false;
  }
  return true;
}

std::optional<std::string> StringText(const std::vector<BYTE>& data) {
  const std::optional<std::wstring> units = Units(data);
  // A string must end in a zero, which is dropped here. Data with no final zero, or no data at
  // all, falls back to bytes.
  if (!units || units->empty() || units->back() != L'\0') return std::nullopt;
  // Any earlier zero is then refused by Printable, so only the final one is allowed. Example:
  // "a\nb\0" fails on the line break and shows as "bytes 61 00 0a 00 62 00 00 00".
  const std::wstring_view text(units->data(), units->size() - 1);
  if (!Printable(text, false)) return std::nullopt;
  return "\"" + Utf8(text) + "\"";
}

// Each item followed by its zero, then one more zero.
std::optional<std::string> ListText(const std::vector<BYTE>& data) {
  // The data must end in a zero, so the find below always finds one.
  const std::optional<std::wstring> units = Units(data);
  if (!units || units->empty() || units->back() != L'\0') return std::nullopt;
  std::string text = "[";
  size_t start = 0;
  // Trace of "a\0b c\0\0" (7 units): the zero at 1 gives "a" and start becomes 2. The zero at 5
  // gives "b c" and start becomes 6. The loop stops because 6 + 1 is not below 7. Result: ["a", "b
  // c"].
  while (start + 1 < units->size()) {
    const size_t end = units->find(L'\0', start);
    const std::wstring_view item(units->data() + start, end - start);
    // Two zeros in a row before the end mean an empty item, which has no place in the list text,
    // so the whole value shows as bytes.
    if (item.empty() || !Printable(item, true)) return std::nullopt;
    text += (start == 0 ? "\"" : ", \"") + Utf8(item) + "\"";
    start = end + 1;
  }
  // Only the single extra zero may be left over. "a\0" ends with start 2 against size 2 and is
  // refused. A lone "\0" gives "[]".
  if (start + 1 != units->size()) return std::nullopt;
  return text + "]";
}

// The size must equal the width exactly; a 2-byte REG_DWORD shows as "bytes 01 02".
std::optional<std::string> NumberText(const std::vector<BYTE>& data, size_t width) {
  if (data.size() != width) return std::nullopt;
  unsigned long long number = 0;
  // The bytes fill the low end of a zeroed 64-bit number, read little-endian as on the machines
  // Windows runs on.
  std::memcpy(&number, data.data(), width);
  char text[48];
  // The hex is padded to two digits per byte: 42 at width 4 gives "42 (0x0000002a)".
  std::snprintf(text, sizeof text, "%llu (0x%0*llx)", number, static_cast<int>(width * 2), number);
  return text;
}

// The type name always leads, so the same bytes under another type still differ: REG_SZ "old"
// against REG_EXPAND_SZ "old". Every other type, and data with no readable form, shows its bytes.
std::string ValueText(DWORD type, const std::vector<BYTE>& data) {
  std::optional<std::string> readable;
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_LINK) readable = StringText(data);
  if (type == REG_MULTI_SZ) readable = ListText(data);
  if (type == REG_DWORD) readable = NumberText(data, 4);
  if (type == REG_QWORD) readable = NumberText(data, 8);
  return TypeName(type) + " " + (readable ? *readable : BytesText(data));
}

// For example "key, unreadable (error 5)".
std::string ErrorText(const char* what, LONG error) {
  return std::string(what) + ", unreadable (error " + std::to_string(error) + ")";
}

// The longest name and the largest data are asked for once, to size the buffers. If that query
// fails, the key's values are left out without any entry. The name length excludes its zero, hence
// the +1.
void CaptureValues(HKEY key, const std::string& location, Items& items) {
  DWORD longestName = 0, largestData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName, &largestData,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  std::wstring name(longestName + 1, L'\0');
  std::vector<BYTE> data(largestData);
  // The index moves on only after a value is recorded, so the retry after ERROR_MORE_DATA reads
  // the same value again.
  for (DWORD index = 0;;) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG status = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // The name buffer grows to the registry's longest value name plus its zero. The data buffer at
    // least doubles, to no less than 4096, and grows again on each retry until the data fits.
    if (status == ERROR_MORE_DATA) {  // grew since the question
      name.resize(16384);
      data.resize(std::max<size_t>(data.size() * 2, 4096));
      continue;
    }
    // The default value has an empty name, so its location ends in ":", as in "...\Sub\:".
    const std::string valueLocation = location + ":" + Utf8(std::wstring_view(name.data(), nameLength));
    if (status != ERROR_SUCCESS) {
      // A value that cannot be read still gets an entry, so the failure shows in a comparison
      // instead of vanishing.
      items[valueLocation] = ErrorText("value", status);
    } else {
      // Only dataSize bytes were filled; the buffer may be longer.
      items[valueLocation] = ValueText(type, std::vector<BYTE>(data.begin(), data.begin() + dataSize));
    }
    ++index;
  }
}

// Enumeration stops at the first failure of any kind, not only ERROR_NO_MORE_ITEMS. All names are
// collected before the caller visits any of them.
std::vector<std::wstring> SubKeyNames(HKEY key) {
  std::vector<std::wstring> names;
  std::wstring name(256, L'\0');  // the longest key name is 255 units
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), length);
  }
  return names;
}

// location ends with a backslash.
void CaptureKey(HKEY root, const std::wstring& path, REGSAM view, const std::string& location, Items& items) {
  LONG error = ERROR_SUCCESS;
  // Each key is opened from the root by its full path, with the view flag added to the read
  // access.
  const RegistryKey key = RegistryKey::Open(root, path.c_str(), KEY_READ | view, &error);
  if (!key) {
    // A missing key captures nothing. Any other failure, such as error 5, is recorded at the key's
    // location, and nothing below that key is visited.
    if (error != ERROR_FILE_NOT_FOUND) items[location] = ErrorText("key", error);
    return;
  }
  // Recorded before its values and sub-keys, so an empty key still appears.
  items[location] = "key";
  CaptureValues(key.Get(), location, items);
  for (const std::wstring& name : SubKeyNames(key.Get())) {
    // The child location adds the name and a trailing backslash, keeping the rule that key
    // locations end in "\".
    CaptureKey(root, path + L"\\" + name, view, location + Utf8(name) + "\\", items);
  }
}

void CaptureRegistryTree(const SnapshotScope::RegistryTree& tree, Items& items) {
  const std::string view = tree.view == KEY_WOW64_32KEY ? "(32)" : "(64)";
  // For example "HKLM(64)\Software\Test\" for the 64-bit view of HKLM\Software\Test.
  CaptureKey(tree.root, tree.path, tree.view, RootName(tree.root) + view + "\\" + Utf8(tree.path) + "\\", items);
}

// ---- folders ----

// Attribute letters as the attrib command shows them, then any other bits.
std::string AttributesText(DWORD attributes) {
  // Each known bit becomes its letter and is cleared, in this table's order: READONLY plus ARCHIVE
  // gives "RA". Leftover bits are added as "+0x..", and no bits at all gives "-".
  static constexpr std::pair<DWORD, char> kLetters[] = {
      {FILE_ATTRIBUTE_READONLY, 'R'},   {FILE_ATTRIBUTE_HIDDEN, 'H'},        {FILE_ATTRIBUTE_SYSTEM, 'S'},
      {FILE_ATTRIBUTE_DIRECTORY, 'D'},  {FILE_ATTRIBUTE_ARCHIVE, 'A'},       {FILE_ATTRIBUTE_NORMAL, 'N'},
      {FILE_ATTRIBUTE_TEMPORARY, 'T'},  {FILE_ATTRIBUTE_SPARSE_FILE, 'P'},   {FILE_ATTRIBUTE_REPARSE_POINT, 'L'},
      {FILE_ATTRIBUTE_COMPRESSED, 'C'}, {FILE_ATTRIBUTE_OFFLINE, 'O'},       {FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, 'I'},
      {FILE_ATTRIBUTE_ENCRYPTED, 'E'},
  };
  std::string text;
  for (const auto& [bit, letter] : kLetters) {
    if (attributes & bit) {
      text += letter;
      attributes &= ~bit;
    }
  }
  if (attributes != 0) {
    char rest[16];
    std::snprintf(rest, sizeof rest, "+0x%lx", static_cast<unsigned long>(attributes));
    text += rest;
  }
  return text.empty() ? "-" : text;
}

std::string FileText(const std::wstring& path, const WIN32_FIND_DATAW& data) {
  // The size is joined from its two 32-bit halves.
  const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  unsigned long error = 0;
  // The hash is read from the file itself. If it cannot be read, the text records the error code
  // instead of the hash, so the entry still exists.
  const std::optional<std::string> hash = FileSha256Hex(path, &error);
  return "file " + AttributesText(data.dwFileAttributes) + ", " + std::to_string(size) + " bytes, " +
         (hash ? "sha256 " + *hash : "content unreadable (error " + std::to_string(error) + ")");
}

// location ends with a backslash.
void CaptureFolder(const std::wstring& path, const std::string& location, DWORD attributes, Items& items) {
  // The folder's own entry is written first. A failed listing replaces it with the error text,
  // except for ERROR_FILE_NOT_FOUND, which keeps the plain entry.
  items[location] = "folder " + AttributesText(attributes);
  WIN32_FIND_DATAW data;
  const FindHandle find(FindFirstFileW((path + L"\\*").c_str(), &data));
  if (!find.valid()) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) items[location] = ErrorText("folder", GetLastError());
    return;
  }
  do {
    const std::wstring name = data.cFileName;
    // Without this skip, "." and ".." would recurse into the folder itself and its parent. A
    // continue in a do-while still goes through FindNextFileW, so the walk moves on.
    if (name == L"." || name == L"..") continue;
    const std::wstring child = path + L"\\" + name;
    // This is tested before the directory bit, because a junction carries both and must not be
    // entered.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A junction or link is captured as itself; where it leads is not
      // part of the tree.
      items[location + Utf8(name)] = "link " + AttributesText(data.dwFileAttributes);
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CaptureFolder(child, location + Utf8(name) + "\\", data.dwFileAttributes, items);
    } else {
      items[location + Utf8(name)] = FileText(child, data);
    }
  } while (FindNextFileW(find.get(), &data));
}

void CaptureFolderTree(const std::wstring& path, Items& items) {
  // The long form is used only for file system calls; locations keep the path as given, so they
  // read as the test wrote it.
  const std::wstring longPath = LongPathForm(path);
  const DWORD attributes = GetFileAttributesW(longPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // A missing folder or path captures nothing. Any other failure is recorded at "path\", the
    // location the folder would have had.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) items[Utf8(path) + "\\"] = ErrorText("folder", error);
    return;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // A file at the tree's place is recorded at the path without a trailing backslash, so it
    // cannot collide with the folder's location.
    items[Utf8(path)] = "file where a folder was expected";
    return;
  }
  CaptureFolder(longPath, Utf8(path) + "\\", attributes, items);
}

}  // namespace

}  // namespace quorvex::test_support
