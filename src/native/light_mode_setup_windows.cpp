#include "native/light_mode_setup_windows.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "commands/command_conventions.h"
#include "commands/run_program_thread.h"
#include "engine/engine_error.h"
#include "engine/engine_program_image.h"
#include "engine/workers/waiting_command.h"
#include "platform/file_handle.h"
#include "platform/fs_redirection.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

constexpr TextView kArchiveLibrary = u"qvx.lib";

bool Exists(const Text& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

// Appends count bytes of input (all of it when count is nothing) to output.
bool CopyBytes(HANDLE input, HANDLE output, std::optional<uint64_t> count) {
  constexpr DWORD kChunk = 1 << 20;
  const std::unique_ptr<char[]> buffer(new char[kChunk]);
  uint64_t left = count.value_or(UINT64_MAX);
  while (left > 0) {
    DWORD read = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<uint64_t>(left, kChunk));
    if (!ReadFile(input, buffer.get(), wanted, &read, nullptr)) return false;
    if (read == 0) return !count.has_value();  // a short program image is damage
    DWORD written = 0;
    if (!WriteFile(output, buffer.get(), read, &written, nullptr) || written != read) return false;
    left -= read;
  }
  return true;
}

// F + ".to" := the engine's program image followed by F.
bool WriteCombined(const Text& combined, const EngineProgramImage& engine, const Text& lightSetup) {
  const FileHandle image(CreateFileW(Wide(engine.executablePath), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const FileHandle setup(CreateFileW(Wide(lightSetup), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!image.valid() || !setup.valid()) return false;
  bool written = false;
  {
    const FileHandle output(
        CreateFileW(Wide(combined), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output.valid()) return false;
    written = CopyBytes(image.get(), output.get(), engine.stubSize) && CopyBytes(setup.get(), output.get(), std::nullopt);
  }
  if (!written) DeleteFileW(Wide(combined));
  return written;
}

// The light setup made runnable in its place, and everything put back
// when the owner goes, on every way out: the combined file and the copy of
// the archive library are deleted, the light setup and a library that was
// there before come back.
class RunnableLightSetup {
 public:
  RunnableLightSetup(const Text& lightSetup, const EngineProgramImage& engine)
      : file_(lightSetup), kept_(lightSetup + u".nox") {
    const Text combined = lightSetup + u".to";
    if (Exists(kept_) || !WriteCombined(combined, engine, lightSetup)) return;
    if (!MoveFileW(Wide(file_), Wide(kept_))) {
      DeleteFileW(Wide(combined));
      return;
    }
    if (!MoveFileW(Wide(combined), Wide(file_))) {
      MoveFileW(Wide(kept_), Wide(file_));
      DeleteFileW(Wide(combined));
      return;
    }
    prepared_ = true;
    PlaceArchiveLibrary(ProgramFolder(engine.executablePath) + Text(kArchiveLibrary));
  }

  ~RunnableLightSetup() {
    if (!prepared_) return;
    if (libraryPlaced_) DeleteFileW(Wide(library_));
    if (!libraryKept_.empty()) MoveFileW(Wide(libraryKept_), Wide(library_));
    DeleteFileW(Wide(file_));
    MoveFileW(Wide(kept_), Wide(file_));
  }
  RunnableLightSetup(const RunnableLightSetup&) = delete;
  RunnableLightSetup& operator=(const RunnableLightSetup&) = delete;

  bool Prepared() const { return prepared_; }

 private:
  // The engine's archive library beside the setup. A library of that name
  // already there (another product's, or the user's) is moved aside for the
  // run and comes back afterwards, never overwritten and deleted.
  void PlaceArchiveLibrary(const Text& engineLibrary) {
    library_ = ProgramFolder(file_) + Text(kArchiveLibrary);
    if (EqualsIgnoreCase(library_, engineLibrary)) return;
    if (Exists(library_)) {
      const Text aside = library_ + u".nox";
      if (Exists(aside) || !MoveFileW(Wide(library_), Wide(aside))) return;
      libraryKept_ = aside;
    }
    libraryPlaced_ = CopyFileW(Wide(engineLibrary), Wide(library_), TRUE) != FALSE;
  }

  Text file_, kept_, library_, libraryKept_;
  bool prepared_ = false;
  bool libraryPlaced_ = false;
};

}  // namespace

void RunRunLightModeSetup(CommandContext& context) {
  const Text lightSetup = PathParameter(context, 1);
  const Text output = RawParameter(context, 2);
  const Text arguments = PathParameter(context, 3);
  const bool wait = IsTrue(RawParameter(context, 4));
  const EngineProgramImage& engine =
      context.engine.services.Require<EngineProgramImage>(u"engine program image for \"Run Light Mode Setup\"");

  int64_t exitCode = kProgramNotStarted;
  {
    DisableFsRedirection redirection(context.engine.bitnessView, false);
    const RunnableLightSetup runnable(redirection.Path(lightSetup), engine);
    if (!runnable.Prepared()) {
      context.Trace(u"cannot prepare " + lightSetup + u" to run");
    } else {
      const auto worker = MakeWorker<TRunApp>(context.engine, redirection.Path(lightSetup), arguments, false, wait);
      const WaitingCommandOutcome outcome = RunWorkerAndWait(context, *worker, u"Cancel at Light-Mode Time");
      if (!outcome.started) throw EEngineError("Cannot start the worker that runs " + TextToUtf8(lightSetup));
      if (outcome.scriptEnded) return;  // the light setup is put back all the same
      if (outcome.cancelled || outcome.abandoned) {
        exitCode = kProgramCancelled;
      } else {
        if (!worker->Failure().empty()) throw EEngineError(worker->Failure());
        exitCode = worker->ExitCode();
      }
    }
  }
  if (!output.empty()) {
    DeclareOutput(output);
    StoreDeclaredOutput(output, IntToText(exitCode), OriginOf(context));
  }
}

}  // namespace quorvex
