// An in-memory machine for the portable command tests: an environment, a
// set of existing paths with the names the file system stores, short names,
// and a temporary-file counter. It records whether a file-system view is
// open while each service is called.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "commands/command_services.h"
#include "platform/text.h"

namespace quorvex::testing {

class FakeCommandSystem final : public CommandSystem {
 public:
  std::vector<std::pair<Text, Text>> environment;  // name, value in block order
  std::vector<Text> existing;                      // full paths as stored
  std::map<Text, Text> shortNames;                 // full path (upper case) -> 8.3 path
  Text currentFolder = u"C:\\work";
  std::vector<Text> createdFiles;
  bool failCreate = false;
  int openViews = 0;
  int callsOutsideView = 0;

  std::unique_ptr<FileSystemView> EnterFileSystemView(EngineState&) override {
    return std::make_unique<View>(*this);
  }

  Text ExpandEnvironment(TextView text) override {
    Note();
    Text result(text);
    for (const auto& [name, value] : environment) result = ReplaceAllIgnoreCase(result, u"%" + name + u"%", value);
    return result;
  }

  std::vector<Text> EnvironmentEntries() override {
    Note();
    std::vector<Text> entries;
    for (const auto& [name, value] : environment) entries.push_back(name + u"=" + value);
    return entries;
  }

  Text CreateTemporaryFile(TextView folder, TextView prefix) override {
    Note();
    if (failCreate) return Text();
    createdFiles.push_back(Text(folder) + Text(prefix) + IntToText(static_cast<int64_t>(createdFiles.size()) + 1) +
                           u".tmp");
    return createdFiles.back();
  }

  // Resolves "." and ".." segments; relative paths are taken below
  // currentFolder.
  Text FullPathName(TextView path) override {
    Note();
    if (StartsWithIgnoreCase(path, u"\\\\")) return Text(path);  // UNC paths are taken as given
    Text absolute = path.size() >= 2 && path[1] == u':' ? Text(path) : currentFolder + u"\\" + Text(path);
    std::vector<Text> segments;
    size_t start = 0;
    while (start <= absolute.size()) {
      size_t end = absolute.find(u'\\', start);
      if (end == Text::npos) end = absolute.size();
      const Text segment = absolute.substr(start, end - start);
      if (segment == u"..") {
        if (segments.size() > 1) segments.pop_back();
      } else if (segment != u"." && !(segment.empty() && end < absolute.size())) {
        segments.push_back(segment);
      }
      start = end + 1;
    }
    Text full;
    for (size_t i = 0; i < segments.size(); ++i) full += (i ? u"\\" : u"") + segments[i];
    return full;
  }

  bool PathExists(TextView path) override {
    Note();
    return !Stored(path).empty();
  }

  Text ShortPathName(TextView path) override {
    Note();
    const auto found = shortNames.find(UpperText(path));
    return found == shortNames.end() ? Text() : found->second;
  }

  Text StoredName(TextView path) override {
    Note();
    const Text stored = Stored(path);
    return stored.substr(stored.find_last_of(u'\\') + 1);
  }

 private:
  class View final : public FileSystemView {
   public:
    explicit View(FakeCommandSystem& system) : system_(system) { ++system_.openViews; }
    ~View() override { --system_.openViews; }

   private:
    FakeCommandSystem& system_;
  };

  void Note() {
    if (openViews == 0) ++callsOutsideView;
  }

  // The stored spelling of path (or of a folder above an existing path).
  Text Stored(TextView path) const {
    Text wanted(path);
    while (!wanted.empty() && wanted.back() == u'\\') wanted.pop_back();
    for (const Text& item : existing) {
      if (EqualsIgnoreCase(item, wanted)) return item;
      if (item.size() > wanted.size() && StartsWithIgnoreCase(item, wanted) && item[wanted.size()] == u'\\') {
        return item.substr(0, wanted.size());
      }
    }
    return Text();
  }
};

}  // namespace quorvex::testing
