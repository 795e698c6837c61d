// Writes a compiled script: the inverse of ReadScriptImage. The setup builder
// and the tests describe a script as plain data and get the exact text the
// engine reads.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/text.h"

namespace quorvex {

struct CompiledScriptLine {
  Text command;
  Text lineKey;               // a GUID in braces, unique in the script
  std::vector<Text> parameters;
  bool commentedOut = false;
  Text sourceFolder;          // below the data folder, ending in "\", or ""
  Text sourceFile;            // the author's file ...
  int64_t sourceLine = 0;     // ... and zero-based line in it
  Text returnVariable;        // for lines inlined from an include script (depth > 0)
  int32_t includeDepth = 0;
};

struct CompiledScript {
  std::vector<CompiledScriptLine> lines;
  Text productCode;
  Text title;
  std::vector<Text> pluginCommands;
  // publisher, contact, help link, update information link, comments, version
  std::array<Text, 6> publisherBlock;
  std::vector<Text> webMediaPasswords;
  int32_t setupKind = 1;
  std::vector<Text> componentPairs;
  Text revisionCode;
  std::vector<Text> mediaList;
  bool showLanguageForm = false;
  Text defaultLanguage;
  std::vector<Text> commandHeaderPairs;  // (header, zero-based line index)
  std::vector<Text> buildSettingPairs;   // (name, value)
  int32_t codePage = 65001;
  int64_t nativeProgressTotal = 0;
  std::vector<Text> payloadFileTable;
};

// The compiled text, UTF-8 with CR LF line ends (and a byte-order mark when
// asked). Throws EEngineError for a text the format cannot carry: a line
// break anywhere, a "$" line outside parameters, or a parameter that is
// exactly one of the markers that stand for "$".
std::string WriteCompiledScript(const CompiledScript& script, bool byteOrderMark = true);

}  // namespace quorvex
