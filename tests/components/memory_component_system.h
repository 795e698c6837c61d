// An in-memory machine for the portable component tests: files by path
// (case-insensitive, in the order they were first written, which is also
// their listing order), unreadable paths, short names and free space by
// volume root. Writes can be made to fail.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "components/component_system.h"
#include "platform/text.h"

namespace quorvex::testing {

class MemoryComponentSystem final : public ComponentSystem {
 public:
  std::vector<std::pair<Text, std::string>> files;  // full path, bytes
  std::set<Text> unreadable;                        // upper-cased paths that exist but cannot be read
  std::map<Text, Text> shortNames;                  // upper-cased path -> 8.3 path
  std::map<Text, int64_t> freeBytes;                // upper-cased volume root -> bytes
  bool failWrites = false;
  std::vector<Text> freeSpaceQueries;
  // When set: file accesses made while no file-system view is open are counted.
  const int* openViews = nullptr;
  int accessesOutsideView = 0;

  ComponentFileRead ReadFile(TextView path) override {
    NoteAccess();
    ComponentFileRead read;
    if (unreadable.contains(UpperText(path))) {
      read.state = ComponentFileRead::State::Unreadable;
      read.reason = u"locked";
    } else if (const std::string* bytes = Find(path)) {
      read.state = ComponentFileRead::State::Read;
      read.bytes = *bytes;
    }
    return read;
  }

  std::optional<Text> WriteFile(TextView path, std::string_view bytes) override {
    NoteAccess();
    if (failWrites) return Text(u"disk full");
    if (std::string* existing = Find(path)) {
      *existing = std::string(bytes);
    } else {
      files.emplace_back(Text(path), std::string(bytes));
    }
    return std::nullopt;
  }

  bool FileExists(TextView path) override {
    NoteAccess();
    return Find(path) != nullptr || unreadable.contains(UpperText(path));
  }

  // A folder exists when a file lies in it.
  bool FolderExists(TextView folder) override {
    for (const auto& [path, bytes] : files) {
      if (StartsWithIgnoreCase(path, folder) && path.find(u'\\', folder.size()) == Text::npos) return true;
    }
    return false;
  }

  // Understands "*" followed by an extension.
  std::vector<Text> ListFiles(TextView folder, TextView pattern) override {
    const TextView extension = pattern.substr(1);
    std::vector<Text> names;
    for (const auto& [path, bytes] : files) {
      if (!StartsWithIgnoreCase(path, folder)) continue;
      const TextView name = TextView(path).substr(folder.size());
      if (name.find(u'\\') == TextView::npos && name.size() >= extension.size() &&
          EqualsIgnoreCase(name.substr(name.size() - extension.size()), extension)) {
        names.emplace_back(name);
      }
    }
    return names;
  }

  Text ShortPathName(TextView path) override {
    const auto found = shortNames.find(UpperText(path));
    return found == shortNames.end() ? Text() : found->second;
  }

  std::optional<int64_t> FreeBytes(TextView root) override {
    freeSpaceQueries.emplace_back(root);
    const auto found = freeBytes.find(UpperText(root));
    if (found == freeBytes.end()) return std::nullopt;
    return found->second;
  }

  void NoteAccess() {
    if (openViews != nullptr && *openViews == 0) ++accessesOutsideView;
  }

  std::string* Find(TextView path) {
    for (auto& [name, bytes] : files) {
      if (EqualsIgnoreCase(name, path)) return &bytes;
    }
    return nullptr;
  }
};

}  // namespace quorvex::testing
