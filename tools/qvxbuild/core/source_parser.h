// Reads a script source and its include scripts into plain statements: the
// script lines in final order (includes inlined behind their "Include
// Script" line), the payload blocks attached to lines, and the entries of the
// other sections. Meaning is checked later by the setup compiler; here only
// the syntax and the include structure.
#pragma once

#include <optional>
#include <vector>

#include "platform/text.h"
#include "qvxbuild/core/source_cursor.h"
#include "qvxbuild/core/source_error.h"
#include "qvxbuild/core/source_files.h"

namespace quorvex::builder {

// The command whose line pulls in another script source.
inline constexpr TextView kIncludeCommand = u"Include Script";

struct PayloadDirective {
  Text name;                       // lower case: "from", "media", "component", "file", "folder"
  std::vector<SourceValue> values;
  int line = 0;
};

// The "{ ... }" block of a script line: the payload files of its command.
struct PayloadBlock {
  int line = 0;           // the line that opens the block
  Text sourceFolder;      // folder of the script source that holds the block
  std::vector<PayloadDirective> directives;
};

struct ParsedLine {
  Text command;
  std::vector<Text> parameters;  // line breaks already carried as "$NEWLINE$"
  bool commentedOut = false;
  Text file;           // for error messages
  Text mapFile;        // for the source map: relative to the main script's folder, "\" separated
  int line = 0;        // one-based
  int32_t includeDepth = 0;
  Text returnVariable;
  std::optional<PayloadBlock> payload;
};

struct SectionEntry {
  Text name;        // as written, trimmed
  Text key;         // lower case, inner blanks collapsed to one space
  SourceValue value;
  bool hasValue = false;  // false for a bare name without "="
  Text file;
  int line = 0;
};

struct ListEntry {
  std::vector<SourceValue> values;
  Text file;
  int line = 0;
};

struct ParsedSource {
  std::vector<ParsedLine> lines;
  std::vector<SectionEntry> setup, publisher, settings, components, webMedia, dialogs;
  std::vector<ListEntry> mediaList;
};

inline constexpr size_t kMaxReportedErrors = 100;
inline constexpr int32_t kMaxIncludeDepth = 64;

// mainPath as given by the author ("/" separated); every fault found is
// appended to errors (the result is then incomplete). Empty when the main
// script cannot be read at all.
std::optional<ParsedSource> ParseSetupSource(TextView mainPath, const SourceFiles& files, std::vector<SourceError>& errors);

}  // namespace quorvex::builder
