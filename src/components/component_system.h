// What the component model needs from the machine: the files that keep a
// selection between runs, the folder a cached setup lies in, and the free
// space on the target drive. The start-up sequence provides the Windows
// implementation (component_system_windows.h) in the engine's services;
// tests provide doubles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace quorvex {

struct ComponentFileRead {
  enum class State { Read, Missing, Unreadable } state = State::Missing;
  std::string bytes;
  Text reason;  // why an existing file could not be read
};

class ComponentSystem {
 public:
  virtual ~ComponentSystem() = default;

  virtual ComponentFileRead ReadFile(TextView path) = 0;
  // Makes bytes the whole content of path, through a temporary file beside
  // it, so a failed write leaves the earlier content. Returns why it could
  // not, or nothing when it was written.
  virtual std::optional<Text> WriteFile(TextView path, std::string_view bytes) = 0;
  virtual bool FileExists(TextView path) = 0;
  virtual bool FolderExists(TextView folder) = 0;
  // The names of the files in folder that match a wildcard pattern such as
  // "*.dat", in the order the system lists them.
  virtual std::vector<Text> ListFiles(TextView folder, TextView pattern) = 0;
  // The 8.3 form of an existing path, or "" when the system gives none.
  virtual Text ShortPathName(TextView path) = 0;
  // The bytes available to the user on the volume whose root folder is
  // root, or nothing when the system cannot tell.
  virtual std::optional<int64_t> FreeBytes(TextView root) = 0;
};

}  // namespace quorvex
