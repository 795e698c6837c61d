// The engine's only access to the archive library: create, extract, test,
// delete from and list archives. Every wrapper returns success and fills an
// error text, empty on success: "#" and the library's error code, or the
// message of an exception. Callbacks passed as null get the defaults of
// archive_callbacks.h.
#pragma once

#include <optional>
#include <vector>

#include "archive/qvx_archive.h"
#include "media/compression_presets.h"
#include "platform/text.h"

namespace quorvex {

// What the wrappers need to know about the engine around them.
struct ArchiveWrapperContext {
  // The engine executable started for out-of-process extraction; empty
  // means this process's own executable.
  Text executablePath;
  // Set in an engine that was itself started to extract out of process: it
  // never starts another one.
  bool runningAsExtractor = false;
  // The memory-fallback ladder; unset means the one of this machine.
  std::optional<LadderKind> ladder;
  // Processors counted by the thread switch of the presets; 0 means this
  // machine's count.
  unsigned processorCount = 0;
};

// One call of the library's compression: the switch text used and its error
// text (empty for the call that succeeded).
struct ArchiveCreateAttempt {
  Text switches;
  Text error;
};

// Creates or updates an archive. When the switch text is a preset and the
// library runs out of memory ("#1018"), lighter presets are tried (up to
// three); attempts, when given, receives every call made.
bool ArchiveCreate(TextView archive, TextView password, TextView switches, QvxProgressCallback progress,
                   QvxNameCallback name, std::vector<Text> entriesWithFolder, std::vector<Text> plainEntries,
                   Text& error, int32_t updateMode, int32_t archiveType, const ArchiveWrapperContext& context = {},
                   std::vector<ArchiveCreateAttempt>* attempts = nullptr);

// The optional parts of an extraction.
struct ArchiveExtractOptions {
  // Callbacks left null get the defaults (archive_callbacks.h).
  QvxPasswordCallback passwordCallback = nullptr;
  QvxNameCallback name = nullptr;
  QvxOverwriteCallback overwriteCallback = nullptr;
  QvxProgressCallback progress = nullptr;
  // The items to extract; null: every item of the archive.
  const std::vector<Text>* entries = nullptr;
  // Whether existing files are replaced (the default overwrite answer).
  bool overwrite = false;
  // Puts every file directly into the destination.
  bool withoutPaths = false;
  ArchiveWrapperContext context = {};
};

// Extracts into destination. Running out of memory leads to one more try
// after trimming the working set, then to extraction by a fresh engine
// process.
bool ArchiveExtract(TextView archive, TextView password, TextView destination, Text& error,
                    const ArchiveExtractOptions& options = {});

bool ArchiveTest(TextView archive, TextView password, Text& error, QvxPasswordCallback passwordCallback,
                 QvxProgressCallback progress);

bool ArchiveDelete(TextView archive, TextView password, Text& error, QvxNameCallback name,
                   QvxProgressCallback progress, const std::vector<Text>& entries);

// The optional parts of a listing: lists to receive, for each item, its
// modification time (local time, "yyyy-mm-dd hh:mm:ss"), packed size, size
// and attributes as decimal text; null lists are not filled.
struct ArchiveListOptions {
  // Makes the archive path absolute first.
  bool normalise = false;
  QvxPasswordCallback passwordCallback = nullptr;
  std::vector<Text>* dates = nullptr;
  std::vector<Text>* packedSizes = nullptr;
  std::vector<Text>* sizes = nullptr;
  std::vector<Text>* attributes = nullptr;
};

// Lists the archive's item paths into paths, and the lists options asks
// for. Every list is cleared first.
bool ArchiveList(TextView archive, TextView password, Text& error, std::vector<Text>& paths,
                 const ArchiveListOptions& options = {});

// "#" and the error code of this thread's last failed library call.
Text LastArchiveErrorText();

}  // namespace quorvex
