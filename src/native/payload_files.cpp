/*
 * Reads one command's payload group from the flat file table by walking it two entries at a time.
 */
#include "native/payload_files.h"

namespace quorvex {

std::vector<PayloadFile> PayloadGroup(const std::vector<Text>& fileTable, TextView header) {
  std::vector<PayloadFile> files;
  bool inGroup = false;
  // An unpaired last entry is ignored, and the walk ends at the next "NEWHEADER" after the group,
  // so only the first matching group counts.
  for (size_t i = 0; i + 1 < fileTable.size(); i += 2) {
    const Text& first = fileTable[i];
    const Text& second = fileTable[i + 1];
    if (second == u"NEWHEADER") {
      if (inGroup) break;
      inGroup = first == header;
      continue;
    }
    if (inGroup) files.push_back(PayloadFile{first, second});
  }
  return files;
}

Text PayloadFileName(TextView relativePath) {
  const size_t slash = relativePath.find_last_of(u"\\/");
  return Text(slash == TextView::npos ? relativePath : relativePath.substr(slash + 1));
}

}  // namespace quorvex
