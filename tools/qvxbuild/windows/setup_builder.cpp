/*
 * Turns BuildOptions into a finished setup. SetupWriter::Build compiles the source; checks the
 * name, the folders, the dialogs and the archive library; and composes the engine image. It then
 * writes each output into an OutputStaging folder and commits them in one step. Faults are
 * collected as messages in the shared BuildReport, with every failing step returning false through
 * Fail. BuildSetup records only whether Build succeeded.
 */
#include "qvxbuild/windows/setup_builder.h"

#include <memory>
#include <optional>

#include "engine/engine_error.h"
#include "platform/wide_text.h"
#include "qvxbuild/core/payload_layout.h"
#include "qvxbuild/core/setup_compiler.h"
#include "qvxbuild/core/setup_dialogs.h"
#include "qvxbuild/core/setup_image_composer.h"
#include "qvxbuild/windows/archive_library.h"
#include "qvxbuild/windows/file_operations.h"
#include "qvxbuild/windows/output_staging.h"

namespace quorvex::builder {
namespace {

constexpr TextView kArchiveLibraryName = u"qvx.lib";
constexpr TextView kDataFolderName = u"data";

// Drops the folder and the last extension: "C:\src\my.setup.qvx" gives "my.setup". A name whose
// only dot is the first character, such as ".qvx", is kept whole.
Text BaseNameOf(const Text& path) {
  const size_t slash = path.find_last_of(u"\\/");
  Text name = slash == Text::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(u'.');
  if (dot != Text::npos && dot > 0) name.resize(dot);
  return name;
}

// A bare file name lies in the current folder, so "." is returned; "C:\a\b.qvx" gives "C:\a".
Text FolderOfPath(const Text& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == Text::npos ? Text(u".") : path.substr(0, slash);
}

class SetupWriter {
 public:
  SetupWriter(const BuildOptions& options, BuildReport& report) : options_(options), report_(report) {}

  bool Build(RandomSource& random) {
    const Text sourcePath = options_.sourcePath;
    DiskSourceFiles files;
    BuildResult compiled = CompileSetupSource(sourcePath, files, random);
    // Every compile error is reported, with Windows paths, before checking whether a setup came
    // out at all.
    for (SourceError& error : compiled.errors) {
      error.file = WindowsPath(error.file);
      report_.messages.push_back(FormatSourceError(error));
    }
    if (!compiled.setup) return false;
    const CompiledSetup& setup = *compiled.setup;

    const Text name = options_.setupName.empty() ? BaseNameOf(sourcePath) : options_.setupName;
    if (!IsLegalFileName(name)) return Fail(u"the setup name \"" + name + u"\" is not a legal file name");
    const Text outputFolder = options_.outputFolder.empty() ? FolderOfPath(sourcePath) : options_.outputFolder;
    // The --resources option overrides the folder named in the script.
    const Text resourceFolder =
        WindowsPath(options_.resourceFolder.empty() ? setup.resourceFolder : options_.resourceFolder);
    if (resourceFolder.empty()) {
      return Fail(u"no folder of support files for the resource archive: name one with \"resources =\" in "
                  u"[setup] or with --resources");
    }
    if (!FolderExists(resourceFolder)) return Fail(u"the resource folder \"" + resourceFolder + u"\" does not exist");
    bool dialogsUsable = true;
    // Each dialog fault is reported rather than only the first. Fail returns false, so a single
    // fault is enough to stop the build.
    for (SourceError& error : CheckSetupDialogs(setup, SlashPath(resourceFolder), files)) {
      error.file = WindowsPath(error.file);
      dialogsUsable = Fail(FormatSourceError(error));
    }
    if (!dialogsUsable) return false;
    const Text libraryPath =
        options_.archiveLibraryPath.empty() ? ProgramFolder() + Text(kArchiveLibraryName) : options_.archiveLibraryPath;
    if (!PathExists(libraryPath)) return Fail(u"the archive library \"" + libraryPath + u"\" does not exist");

    Text error;
    // The engine is read and composed before any staging exists, so these failures leave the
    // output folder untouched.
    const std::optional<std::string> engine = ReadWholeFile(options_.enginePath, error);
    if (!engine) return Fail(error);
    std::string image;
    try {
      image = ComposeSetupImage(*engine, setup.script);
    } catch (const EEngineError& fault) {
      return Fail(u"\"" + options_.enginePath + u"\": " + fault.Message());
    }

    // Staging lives until Build returns, so every later failure deletes the partial outputs with
    // it.
    OutputStaging staging(outputFolder, error);
    if (!staging.Valid()) return Fail(error);
    const Text engineFolder = ArchiveEngineFolder(libraryPath, error);
    if (engineFolder.empty()) return Fail(error);
    std::unique_ptr<ArchiveLibrary> archives = ArchiveLibrary::Load(libraryPath, engineFolder, error);
    if (!archives) return Fail(error);

    const Text exeName = name + u".exe";
    const Text resName = name + u".res";
    if (!WriteWholeFile(staging.PathOf(exeName), image, error)) return Fail(error);
    // Without compiled dialogs, the resource folder is archived as it is; otherwise a merged copy
    // is archived.
    const Text archivedFolder = setup.dialogs.empty() ? resourceFolder : StageResources(setup, resourceFolder, staging);
    // StageResources has already reported its fault.
    if (archivedFolder.empty()) return false;
    if (!archives->CreateFromFolder(staging.PathOf(resName), archivedFolder, false, Text(kResourceArchiveSwitches),
                                    Text(), error)) {
      return Fail(error);
    }
    if (!WriteDataFolder(setup, staging, *archives)) return false;
    if (!CopyOneFile(libraryPath, staging.PathOf(Text(kArchiveLibraryName)), error)) return Fail(error);
    // The archive library is released before the commit moves the outputs.
    archives.reset();

    // The setup itself last: it appears only once everything it needs is there.
    if (!staging.Commit({Text(kDataFolderName), Text(kArchiveLibraryName), resName, exeName}, error)) {
      return Fail(error);
    }
    // The reported path uses the real output folder, not the staging one: "out" with setup name
    // "app" gives "out\app.exe".
    Text folder = WindowsPath(outputFolder);
    if (folder.back() != u'\\') folder += u'\\';
    report_.setupPath = folder + exeName;
    return true;
  }

 private:
  // Always returns false, so callers can write "return Fail(...)".
  bool Fail(const Text& message) {
    report_.messages.push_back(message);
    return false;
  }

  // The resource folder's files together with the compiled dialogs (which
  // replace files of the same name), gathered in a scratch folder for the
  // archive. Returns that folder, or "" after reporting a failure.
  Text StageResources(const CompiledSetup& setup, const Text& resourceFolder, const OutputStaging& staging) {
    Text error;
    // The scratch folder is never committed, so this copy disappears with the staging folder.
    const Text staged = staging.ScratchFolder() + u"resources\\";
    const std::vector<Text> resources =
        DiskSourceFiles().FilesBelow(SlashPath(resourceFolder)).value_or(std::vector<Text>());
    bool copied = CreateFolders(staged, error);
    // The loop stops at the first failure, and error keeps that failure's reason.
    for (size_t i = 0; copied && i < resources.size(); ++i) {
      const Text target = staged + WindowsPath(resources[i]);
      // Each file's parent folder is created first: "sub/a.txt" needs "resources\sub" inside the
      // scratch folder.
      copied = CreateFolders(target.substr(0, target.find_last_of(u'\\')), error) &&
               CopyOneFile(resourceFolder + u"\\" + WindowsPath(resources[i]), target, error);
    }
    // Dialogs are written after the copied files, so a dialog overwrites any resource file with
    // the same name.
    for (size_t i = 0; copied && i < setup.dialogs.size(); ++i) {
      const CompiledDialog& dialog = setup.dialogs[i];
      copied = WriteWholeFile(staged + dialog.name + Text(kDialogExtension), dialog.definition, error) &&
               (!dialog.rules || WriteWholeFile(staged + dialog.name + Text(kDialogRulesSuffix), *dialog.rules, error));
    }
    if (!copied) {
      Fail(error);
      return Text();
    }
    return staged;
  }

  // data\<product code> marks the folder as the setup's sources; payload
  // files go to their data paths; files of a web media block are gathered in
  // a folder of the block's name and packed into data\<block>.7zip.
  bool WriteDataFolder(const CompiledSetup& setup, const OutputStaging& staging, const ArchiveLibrary& archives) {
    Text error;
    // The data folder is committed by name, so it must sit directly in the staging folder.
    const Text data = staging.PathOf(Text(kDataFolderName)) + u"\\";
    const Text web = staging.ScratchFolder() + u"web\\";
    if (!CreateFolders(data, error)) return Fail(error);
    // An empty file whose name is the product code.
    if (!WriteWholeFile(data + setup.script.productCode, "", error)) return Fail(error);
    for (const PayloadFile& file : setup.payload) {
      // Files of a web media block are copied into the scratch "web" folder, so they reach the
      // committed data folder only inside their block's archive.
      const Text target = (file.webBlock.empty() ? data : web) + file.dataPath;
      if (!CreateFolders(target.substr(0, target.find_last_of(u'\\')), error) ||
          !CopyOneFile(WindowsPath(file.sourcePath), target, error)) {
        return Fail(error);
      }
    }
    for (const WebMediaBlock& block : setup.webMediaBlocks) {
      const Text folder = web + block.name;
      if (!FolderExists(folder)) continue;  // a block without files of this build
      Text switches(kWebMediaArchiveSwitches);
      if (!block.password.empty()) switches += u" -mhe=on";  // item names encrypted too
      if (!archives.CreateFromFolder(data + block.name + u".7zip", folder, true, switches, block.password, error)) {
        return Fail(error);
      }
    }
    return true;
  }

  const BuildOptions& options_;
  BuildReport& report_;
};

}  // namespace

// The writer fills report through a reference; Build's result becomes succeeded.
BuildReport BuildSetup(const BuildOptions& options, RandomSource& random) {
  BuildReport report;
  report.succeeded = SetupWriter(options, report).Build(random);
  return report;
}

}  // namespace quorvex::builder
