// Turns a script source (with its include scripts and payload files) into
// everything a finished setup is made of: the compiled script, the payload
// files and where each goes below the data folder, the web media blocks and
// the folder of support files for the resource archive.
#pragma once

#include <optional>
#include <vector>

#include "engine/script/script_writer.h"
#include "qvxbuild/core/random_source.h"
#include "qvxbuild/core/source_error.h"
#include "qvxbuild/core/source_files.h"

namespace quorvex::builder {

struct PayloadFile {
  Text sourcePath;  // on the build machine ("/" separated)
  Text dataPath;    // below the data folder, "\" separated
  uint64_t size = 0;
  Text webBlock;    // the web media block whose archive carries the file, or ""
};

struct WebMediaBlock {
  Text name;        // also the archive's base name and its top folder
  Text password;    // as the author wrote it
};

// A dialog of [dialogs], compiled: the resource archive carries it as
// "<name>.dfm", and its rules file as "<name>.dfm.qvxf".
struct CompiledDialog {
  Text name;
  std::string definition;            // the definition file the engine reads
  std::optional<std::string> rules;  // the source's rules file ("<source>.qvxf"), as it is
};

// A dialog an active script line shows ("Display Dialog", parameter 1).
struct DialogReference {
  Text name;
  Text file;
  int line = 0;
};

struct CompiledSetup {
  CompiledScript script;
  std::vector<PayloadFile> payload;
  std::vector<WebMediaBlock> webMediaBlocks;  // declared blocks, "offline" excluded
  Text resourceFolder;  // support files for the resource archive ("/" separated), "" when not named
  std::vector<CompiledDialog> dialogs;
  std::vector<DialogReference> dialogReferences;
};

struct BuildResult {
  std::optional<CompiledSetup> setup;  // present exactly when errors is empty
  std::vector<SourceError> errors;
};

// The commands that record an installation action: each of their lines gets
// a command header, as does every line that carries payload files.
bool IsRecordedCommand(TextView command);

// Fresh line keys and revision code come from random.
BuildResult CompileSetupSource(TextView mainPath, const SourceFiles& files, RandomSource& random);

}  // namespace quorvex::builder
