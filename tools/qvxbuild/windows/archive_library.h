// The archive library qvx.lib, loaded from the file that is shipped beside
// the setup, so the builder archives with exactly the library the engine
// will extract with.
#pragma once

#include <memory>
#include <optional>

#include "platform/text.h"

namespace quorvex::builder {

class ArchiveLibrary {
 public:
  // Loads the library at path and lets it place its 7z.dll in engineFolder.
  static std::unique_ptr<ArchiveLibrary> Load(const Text& path, const Text& engineFolder, Text& error);
  ~ArchiveLibrary();
  ArchiveLibrary(const ArchiveLibrary&) = delete;
  ArchiveLibrary& operator=(const ArchiveLibrary&) = delete;

  // Creates a new 7z archive at archivePath from folder: with its own name
  // as the top folder when keepFolderName, else its contents at the root.
  bool CreateFromFolder(const Text& archivePath, const Text& folder, bool keepFolderName, const Text& switches,
                        const Text& password, Text& error) const;

 private:
  struct Functions;
  ArchiveLibrary(void* module, std::unique_ptr<Functions> functions);

  void* module_;
  std::unique_ptr<Functions> functions_;
};

}  // namespace quorvex::builder
