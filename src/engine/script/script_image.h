// ScriptImage: the compiled setup script as loaded at start-up. Parallel
// per-line lists (command, line key, flag, source folder, source position,
// include information) and the single values and lists of the script's
// fourteen sections. Nothing changes it after loading.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/hashed_text_list.h"
#include "engine/script/build_settings.h"
#include "platform/text.h"

namespace quorvex {

struct ScriptImage {
  static constexpr int kSectionCount = 14;

  // Per script line (S0, S1, S3, S6; source map S11; include depths S13).
  HashedTextList Commands;
  HashedTextList LineKeys;
  std::vector<Text> LineFlags;         // "" active, "C" commented out
  std::vector<Text> SourceFolders;     // below the data folder, ending in "\", or ""
  std::vector<Text> SourceMap;         // "<source file>*<zero-based line>"
  std::vector<Text> IncludeDepths;     // "<return variable>*<depth>"
  // The main parameter list (S2) first; further lists may be appended.
  std::vector<HashedTextList> ParameterLists;

  // S4
  Text ProductCode;
  Text Title;
  HashedTextList PluginCommands;
  // S5
  Text Publisher, Contact, HelpLink, UpdateLink, Comments, Version;
  std::vector<Text> WebMediaPasswords;  // pairs (block name or "offline", scrambled password)
  // S7
  int32_t SetupKind = 1;
  std::vector<Text> ComponentPairs;  // pairs (upper-case name, size in bytes)
  // S8
  Text RevisionCode;
  std::vector<Text> MediaList;
  // S9
  bool ShowLanguageForm = false;
  Text DefaultLanguage;
  // The header pairs (header, zero-based line index) split in two parallel
  // lists, so a line index is only ever matched against line indexes.
  std::vector<Text> CommandHeaderNames;
  HashedTextList CommandHeaderLines;
  // S10
  BuildSettings Settings;
  // S11
  int32_t CodePage = 0;
  // S12
  int64_t NativeProgressTotal = 0;
  std::vector<Text> PayloadFileTable;

  size_t LineCount() const { return Commands.Size(); }
  bool IsCommentedOut(size_t line) const { return LineFlags[line] == u"C"; }
};

// Parameter n (from 1) of the line with the given key: in the first parameter
// list that holds the key, the item n places after it; n = 0 gives the key.
// "" when no list holds the key. Reading past the end of a list throws
// EEngineError.
Text GetParameter(const ScriptImage& image, TextView lineKey, int n);

// Where a line came from, for the runtime-error message.
struct SourcePosition {
  Text file;
  int64_t line = 0;  // zero-based
};
SourcePosition SourcePositionOf(const ScriptImage& image, size_t line);

// The include script a line was inlined from: nesting depth (0 for the main
// script) and the variable that receives its "Return from Include Script".
struct IncludeInfo {
  Text returnVariable;
  int32_t depth = 0;
};
IncludeInfo IncludeInfoOf(const ScriptImage& image, size_t line);

// What a header look-up does for a line that has no header.
enum class MissingHeader { Fails, Allowed };

// The command header (media folder identifier) of a line, under either
// engine: the installer names the line's properties after it, and the native
// engine finds the line's group of payload files by it. A line without one
// throws "Unable to obtain command headers. Please rebuild your project.",
// unless missing headers are allowed (the runner's initial sweep), which
// gives "".
Text GetCommandHeader(const ScriptImage& image, size_t line, MissingHeader missing = MissingHeader::Fails);

}  // namespace quorvex
