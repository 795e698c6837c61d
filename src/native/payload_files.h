// The payload files of a file command's group in the script image's file
// table: pairs of lines, a pair (header, "NEWHEADER") opening a command's
// group and each following pair (path relative to the source folder,
// second value) naming one file, up to the next "NEWHEADER" pair.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

struct PayloadFile {
  Text relativePath;
  Text secondValue;  // the assembly name, the setup file of a driver, ...
};

// The files of header's group, in table order; none when the table has no
// such group.
std::vector<PayloadFile> PayloadGroup(const std::vector<Text>& fileTable, TextView header);

// The file name of a relative path (after its last backslash).
Text PayloadFileName(TextView relativePath);

// The script image's file table, as the engine lends it to the executors
// through its services.
class PayloadFileTable {
 public:
  virtual ~PayloadFileTable() = default;
  virtual const std::vector<Text>& Entries() const = 0;
};

// The table of the running script image.
class ScriptPayloadFileTable final : public PayloadFileTable {
 public:
  explicit ScriptPayloadFileTable(const std::vector<Text>& entries) : entries_(entries) {}
  const std::vector<Text>& Entries() const override { return entries_; }

 private:
  const std::vector<Text>& entries_;
};

}  // namespace quorvex
