// The native log's files in memory, for the portable tests: folders, file
// contents, the order of every write, and failures on request. A write that
// is asked to fail can leave part of its bytes behind, as a crash or a full
// disk does.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "native/native_log_files.h"

namespace quorvex::testing {

class MemoryLogFiles final : public NativeLogFiles {
 public:
  std::set<Text> folders;
  std::map<Text, std::string> files;
  // "append <path> <byte count>", "create folder <folder>", "delete <path>",
  // "remove folder <folder>", in order.
  std::vector<std::string> journal;
  // The append with this 1-based number (counting from now) fails after
  // writing keepBytes of its bytes; 0: none fails.
  int failAppendNumber = 0;
  size_t keepBytes = 0;
  // Every append fails and writes nothing (a full disk).
  bool full = false;
  int appends = 0;

  bool FolderExists(TextView folder) override { return folders.count(Text(folder)) > 0; }

  bool CreateFolder(TextView folder) override {
    journal.push_back("create folder " + TextToUtf8(folder));
    folders.insert(Text(folder));
    return true;
  }

  bool RemoveEmptyFolder(TextView folder) override {
    for (const auto& [path, content] : files) {
      if (path.starts_with(folder)) return false;
    }
    journal.push_back("remove folder " + TextToUtf8(folder));
    return folders.erase(Text(folder)) > 0;
  }

  bool FileExists(TextView path) override { return files.count(Text(path)) > 0; }

  std::optional<std::string> ReadFile(TextView path) override {
    const auto found = files.find(Text(path));
    if (found == files.end()) return std::nullopt;
    return found->second;
  }

  bool AppendDurably(TextView path, std::string_view bytes) override {
    if (!InExistingFolder(path) || full) return false;
    ++appends;
    journal.push_back("append " + TextToUtf8(path) + " " + std::to_string(bytes.size()));
    if (failAppendNumber > 0 && --failAppendNumber == 0) {
      files[Text(path)] += std::string(bytes.substr(0, keepBytes));
      return false;
    }
    files[Text(path)] += std::string(bytes);
    return true;
  }

  bool DeleteFile(TextView path) override {
    journal.push_back("delete " + TextToUtf8(path));
    return files.erase(Text(path)) > 0;
  }

 private:
  bool InExistingFolder(TextView path) const {
    const size_t slash = path.rfind(u'\\');
    return slash != TextView::npos && folders.count(Text(path.substr(0, slash + 1))) > 0;
  }
};

}  // namespace quorvex::testing
