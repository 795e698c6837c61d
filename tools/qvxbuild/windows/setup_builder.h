// Writes a finished setup: the engine with the compiled script appended,
// the resource archive of support files, the data folder with the payload
// (web media blocks as password-protected archives) and the archive library
// beside them. Either every output is in place or none has changed.
#pragma once

#include <vector>

#include "platform/text.h"
#include "qvxbuild/core/random_source.h"

namespace quorvex::builder {

struct BuildOptions {
  Text sourcePath;          // the main script source
  Text enginePath;          // the engine executable
  Text outputFolder;        // "" for the source's folder
  Text setupName;           // "" for the source file's base name
  Text resourceFolder;      // "" for the folder the source names with "resources"
  Text archiveLibraryPath;  // "" for qvx.lib beside this program
};

struct BuildReport {
  bool succeeded = false;
  std::vector<Text> messages;  // faults, "<file>(<line>): <message>" for the source's
  Text setupPath;              // the finished setup executable
};

// The resource archive is extracted at every start of the setup, so it is
// made for quick, small-memory decoding: LZMA2 at level 5 (a 16 MB window,
// far larger than any set of dialogs and translations, and decoding speed
// does not improve with higher levels), one solid block since the engine
// always extracts every item.
inline constexpr TextView kResourceArchiveSwitches = u"-mx=5 -ms=on";
// Web media blocks are downloaded, so size matters more than build time.
inline constexpr TextView kWebMediaArchiveSwitches = u"-mx=7 -ms=on";

BuildReport BuildSetup(const BuildOptions& options, RandomSource& random);

}  // namespace quorvex::builder
