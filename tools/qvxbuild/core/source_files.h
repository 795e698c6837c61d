// The builder's view of the author's files: script sources, include scripts
// and payload files. Paths are Text with "/" between folders ("\" in an
// author's path is turned into "/" before it gets here). DiskSourceFiles
// reads the real file system; tests may serve files from memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace quorvex::builder {

class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  // The bytes of a file; empty when it cannot be read.
  virtual std::optional<std::string> ReadFile(TextView path) const = 0;
  // The size of a regular file; empty when there is none at path.
  virtual std::optional<uint64_t> FileSize(TextView path) const = 0;
  // Every regular file below folder, recursively, as paths relative to it
  // ("/" between folders), sorted; empty when folder is not a folder.
  virtual std::optional<std::vector<Text>> FilesBelow(TextView folder) const = 0;
  // A text that is equal for two paths naming the same file (for finding
  // include cycles).
  virtual Text IdentityOf(TextView path) const = 0;
};

class DiskSourceFiles final : public SourceFiles {
 public:
  std::optional<std::string> ReadFile(TextView path) const override;
  std::optional<uint64_t> FileSize(TextView path) const override;
  std::optional<std::vector<Text>> FilesBelow(TextView folder) const override;
  Text IdentityOf(TextView path) const override;
};

// Path helpers on "/"-separated Text paths.
Text SlashPath(TextView path);                     // every "\" made "/"
Text JoinPath(TextView folder, TextView relative);  // folder "" means relative as is
Text FolderOf(TextView path);                       // "" for a bare file name
bool IsAbsolutePath(TextView path);                 // "/x", "C:/x", "//server/x"

}  // namespace quorvex::builder
