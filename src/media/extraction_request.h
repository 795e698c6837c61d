// The files an engine instance exchanges with the instance it starts to
// extract an archive out of process: the request ("task") file of five UTF-8
// lines, the optional items file beside it (one item per line) and the
// result written back into the request file (the error text, empty on
// success).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace quorvex {

struct ExtractionRequest {
  Text archive;
  Text password;
  Text destination;
  bool withoutPaths = false;  // every file goes directly into the destination
  bool overwrite = false;     // existing files are replaced
};

// Archive, password, destination, then the two flags as "TRUE"/"FALSE".
std::string FormatExtractionRequest(const ExtractionRequest& request);
// Missing lines read as empty; the flags are read with IsTrue.
ExtractionRequest ParseExtractionRequest(std::string_view utf8);

// UTF-8 lines ended by CR LF.
std::string FormatTextLines(const std::vector<Text>& lines);
// Lines split at CR LF, LF or CR, after an optional UTF-8 byte-order mark; a
// final line break does not start another line.
std::vector<Text> ParseTextLines(std::string_view utf8);

// The items file lives beside the request file: its path with "items"
// appended.
Text ItemsFilePath(TextView requestPath);

}  // namespace quorvex
