// Resolves the payload blocks of script lines: which files on the build
// machine each line carries, where they go below the data folder, and the
// file table groups the engine copies them by.
#pragma once

#include <map>
#include <vector>

#include "qvxbuild/core/setup_compiler.h"
#include "qvxbuild/core/source_parser.h"

namespace quorvex::builder {

class PayloadLayout {
 public:
  // webBlocks: the declared web media block names; componentSizes: the
  // declared components (upper case), whose sizes grow by their files.
  PayloadLayout(const SourceFiles& files, const std::vector<Text>& webBlocks,
                std::map<Text, uint64_t>& componentSizes, std::vector<SourceError>& errors)
      : files_(files), webBlocks_(webBlocks), componentSizes_(componentSizes), errors_(errors) {}

  // Lays out the block of one line. header is the line's command header;
  // groupInFileTable false for a plug-in command, whose files lie directly
  // in its source sub-folder (the engine loads the library from there by
  // name). Returns the line's source sub-folder ("" or "NAME\").
  Text AddBlock(const ParsedLine& line, TextView header, bool groupInFileTable);

  std::vector<PayloadFile>& Files() { return files_out_; }
  std::vector<Text>& FileTable() { return fileTable_; }
  uint64_t FileTableBytes() const { return fileTableBytes_; }

 private:
  struct GroupFile {
    Text sourcePath;
    Text relativePath;  // "\" separated
    Text secondValue;
    uint64_t size = 0;
    int line = 0;
  };

  void Report(const ParsedLine& line, int sourceLine, Text message);
  bool AddFile(const ParsedLine& line, int sourceLine, const Text& fromFolder, const Text& relative,
               const Text& secondValue, std::vector<GroupFile>& group);
  Text MediaFolder(const ParsedLine& line, const PayloadDirective& directive, Text& webBlock);

  const SourceFiles& files_;
  const std::vector<Text>& webBlocks_;
  std::map<Text, uint64_t>& componentSizes_;
  std::vector<SourceError>& errors_;
  std::vector<PayloadFile> files_out_;
  std::vector<Text> fileTable_;
  uint64_t fileTableBytes_ = 0;
  std::map<Text, Text> placed_;  // lower-cased data path -> source path
};

// A relative path the data folder can hold: not empty, not absolute, no "."
// or ".." steps, no characters Windows forbids in names. "/" and "\" both
// separate folders.
bool IsSafeRelativePath(TextView path);
// One legal file or folder name.
bool IsLegalFileName(TextView name);

}  // namespace quorvex::builder
