/*
 * The parent writes a request file and an optional items file, named by a new GUID in the
 * temporary folder. It starts its executable hidden with the extract argument and the request
 * path, waits while handling messages, and then reads the first line of the request file, which
 * the child has replaced with its error text. The child reads the same files, runs ArchiveExtract
 * with runningAsExtractor set, and writes the error text back. TemporaryFiles deletes both files
 * on every return of the parent.
 */
#include "media/out_of_process_extraction.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <memory>
#include <optional>

#include "engine/workers/worker_wait.h"
#include "media/archive_library_folder.h"
#include "media/archive_wrappers.h"
#include "media/file_access.h"
#include "platform/wide_text.h"

namespace quorvex {

namespace {

constexpr TextView kCannotExtractOutOfProcess = u"#1016";

// Deletes the files it was given when the extraction is over, whichever way
// it ends.
class TemporaryFiles {
 public:
  TemporaryFiles() = default;
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;
  // A failed delete is ignored, for example the items file that was never written.
  ~TemporaryFiles() {
    for (const Text& path : paths_) DeleteFileW(Wide(path));
  }
  void Add(Text path) { paths_.push_back(std::move(path)); }

 private:
  std::vector<Text> paths_;
};

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using ProcessHandle = std::unique_ptr<void, HandleCloser>;

Text NewGuidText() {
  GUID guid{};
  if (FAILED(CoCreateGuid(&guid))) return Text();
  wchar_t text[64];
  const int length = StringFromGUID2(guid, text, 64);
  // StringFromGUID2 counts the terminator and returns 0 on failure, so 1 is subtracted, and 0 or 1
  // gives empty text.
  return length > 1 ? FromWide(text, static_cast<size_t>(length - 1)) : Text();
}

ProcessHandle StartHidden(const Text& executable, const Text& parameters, const wchar_t* verb) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // SEE_MASK_NOCLOSEPROCESS makes ShellExecuteExW fill hProcess, which the wait and the exit-code
  // query need.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = verb;
  info.lpFile = Wide(executable);
  info.lpParameters = Wide(parameters);
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info)) return ProcessHandle();
  return ProcessHandle(info.hProcess);
}

// Waits for the process while keeping this thread's windows responsive,
// looking at the process at least once a second. A quit request met on the
// way is posted again for the thread's own message loop.
bool WaitPumpingMessages(HANDLE process) {
  QuitRequestKeeper quit;
  for (;;) {
    // The wait ends when the process exits, when input arrives, or after 1000 ms. Both of the last
    // two fall through to message processing and wait again.
    const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, 1000, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return true;
    if (woken == WAIT_FAILED) return false;
    ProcessWaitingMessages(quit);
  }
}

Text FirstLine(const std::optional<std::string>& content) {
  if (!content) return Text();
  const std::vector<Text> lines = ParseTextLines(*content);
  return lines.empty() ? Text() : lines.front();
}

}  // namespace

Text ExtractOutOfProcess(TextView executablePath, const ExtractionRequest& request, const std::vector<Text>* entries) {
  const Text guid = NewGuidText();
  // Without a GUID the request path would be the temporary folder itself.
  if (guid.empty()) return Text(kCannotExtractOutOfProcess);
  const Text requestPath = TemporaryFolder() + guid;
  const Text itemsPath = ItemsFilePath(requestPath);
  TemporaryFiles files;
  // Both paths are registered before anything is written, so a partly written file is still
  // deleted.
  files.Add(requestPath);
  files.Add(itemsPath);
  if (!WriteWholeFile(requestPath, FormatExtractionRequest(request))) return Text(kCannotExtractOutOfProcess);
  // With null entries no items file is written, and the child extracts every item.
  if (entries && !WriteWholeFile(itemsPath, FormatTextLines(*entries))) return Text(kCannotExtractOutOfProcess);

  const Text executable(executablePath);
  // The request path is quoted so that a temporary folder with spaces stays one argument.
  const Text parameters = Text(kOutOfProcessExtractArgument) + u" \"" + requestPath + u"\"";
  ProcessHandle process = StartHidden(executable, parameters, L"open");
  // If starting with the "open" verb fails, the start is tried again with the default verb.
  if (!process) process = StartHidden(executable, parameters, nullptr);
  if (!process || !WaitPumpingMessages(process.get())) return Text(kCannotExtractOutOfProcess);
  // Starting at 1 makes a failed exit-code query count as failure.
  DWORD exitCode = 1;
  if (!GetExitCodeProcess(process.get(), &exitCode) || exitCode != 0) return Text(kCannotExtractOutOfProcess);
  // The child has overwritten the request file with one line, its error text, which is empty on
  // success.
  return FirstLine(ReadWholeFile(requestPath));
}

int RunOutOfProcessExtraction(TextView requestPath) {
  const std::optional<std::string> requestText = ReadWholeFile(requestPath);
  if (!requestText) return kExtractorNoRequest;
  const ExtractionRequest request = ParseExtractionRequest(*requestText);
  // The archive is checked before the library folder is prepared, so a missing archive stops the
  // child early.
  if (!FileExists(request.archive)) return kExtractorNoArchive;

  // The starting engine still has the library's engine loaded from this
  // folder, so it is used as it is.
  PrepareArchiveLibraryFolder(LeftEngine::Keep);

  std::optional<std::vector<Text>> items;
  if (const std::optional<std::string> itemsText = ReadWholeFile(ItemsFilePath(requestPath))) {
    std::vector<Text> lines = ParseTextLines(*itemsText);
    // Blank lines are dropped. If none remain, items stays unset and every item is extracted.
    std::erase_if(lines, [](const Text& line) { return line.empty(); });
    if (!lines.empty()) items = std::move(lines);
  }

  ArchiveExtractOptions options;
  options.entries = items ? &*items : nullptr;
  options.overwrite = request.overwrite;
  options.withoutPaths = request.withoutPaths;
  options.context.runningAsExtractor = true;
  Text error;
  // The return value is not used, because the error text written below carries the result.
  ArchiveExtract(request.archive, request.password, request.destination, error, options);
  WriteWholeFile(requestPath, FormatTextLines({error}));
  // Exit code 0 only means that a result was written, so a failed extraction also exits with 0.
  return kExtractorProcessed;
}

}  // namespace quorvex
