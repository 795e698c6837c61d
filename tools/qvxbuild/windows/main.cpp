// qvxbuild: builds a finished setup from a script source.
//
//   qvxbuild --engine <qvxstub.exe> [--out <folder>] [--name <setup name>]
//            [--resources <folder>] [--archive-library <qvx.lib>] <script source>
//   qvxbuild --print-dialog <dialog definition>
//
// Exit codes: 0 built (or printed), 1 the source, the build or the dialog
// failed (each fault on its own line of the error output), 2 the command
// line is wrong.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/wide_text.h"
#include "qvxbuild/windows/dialog_printing.h"
#include "qvxbuild/windows/setup_builder.h"

namespace {

using quorvex::Text;
using quorvex::builder::BuildOptions;

// Returned by wmain: 0 after a build or a printed dialog, 1 for any failure after parsing, 2 only
// through Usage.
constexpr int kExitBuilt = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Each write is flushed at once, so error lines and results appear in the order written even when
// both streams share one target.
void Write(FILE* stream, const Text& text) {
  const std::string utf8 = quorvex::TextToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

void WriteLine(FILE* stream, const Text& text) { Write(stream, text + u"\n"); }

// An empty problem, as from --help, prints only the usage text. Every call returns 2, even for
// help.
int Usage(const Text& problem) {
  if (!problem.empty()) WriteLine(stderr, u"qvxbuild: " + problem);
  WriteLine(stderr,
            u"usage: qvxbuild --engine <engine executable> [--out <folder>] [--name <setup name>]\n"
            u"                [--resources <folder>] [--archive-library <qvx.lib>] <script source>\n"
            u"       qvxbuild --print-dialog <dialog definition>");
  return kExitUsage;
}

// Messages go to stderr even on success. The dialog text reaches stdout only when printing
// succeeded.
int PrintDialog(const Text& path) {
  const quorvex::builder::DialogPrint print = quorvex::builder::PrintDialogFile(path);
  for (const Text& message : print.messages) WriteLine(stderr, message);
  if (!print.succeeded) return kExitFailed;
  Write(stdout, print.text);
  return kExitBuilt;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  BuildOptions options;
  Text dialogPath;
  struct Option {
    const char16_t* name;
    Text* value;
  };
  // Each value-taking option points at the field it fills. A repeated option overwrites the
  // earlier value.
  const Option known[] = {
      {u"--engine", &options.enginePath},           {u"--out", &options.outputFolder},
      {u"--name", &options.setupName},              {u"--resources", &options.resourceFolder},
      {u"--archive-library", &options.archiveLibraryPath}, {u"--print-dialog", &dialogPath},
  };
  for (int i = 1; i < argc; ++i) {
    const Text argument = quorvex::FromWide(argv[i]);
    if (argument == u"--help" || argument == u"-h") return Usage(Text());
    // Only arguments longer than two characters that start with "--" are options. A lone "--" or
    // "-x" falls through and is taken as the source path.
    if (argument.size() > 2 && argument.compare(0, 2, u"--") == 0) {
      const Option* option = nullptr;
      for (const Option& candidate : known) {
        if (argument == candidate.name) option = &candidate;
      }
      if (option == nullptr) return Usage(u"unknown option " + argument);
      // The next argument is always taken as the value, even if it looks like an option: "--out
      // --name" sets the output folder to "--name".
      if (i + 1 >= argc) return Usage(argument + u" needs a value");
      *option->value = quorvex::FromWide(argv[++i]);
      continue;
    }
    // Exactly one positional argument is allowed; a second one gives exit 2.
    if (!options.sourcePath.empty()) return Usage(u"more than one script source given");
    options.sourcePath = argument;
  }
  // Checked before the source and engine tests, so --print-dialog needs neither. Any other
  // argument alongside it gives exit 2.
  if (!dialogPath.empty()) {
    const bool alone = options.sourcePath.empty() && options.enginePath.empty() && options.outputFolder.empty() &&
                       options.setupName.empty() && options.resourceFolder.empty() &&
                       options.archiveLibraryPath.empty();
    if (!alone) return Usage(u"--print-dialog takes no other arguments");
    return PrintDialog(dialogPath);
  }
  if (options.sourcePath.empty()) return Usage(u"no script source given");
  if (options.enginePath.empty()) return Usage(u"--engine is required");

  // Build messages are written first, then, on success, only the setup's path goes to stdout.
  quorvex::builder::SystemRandomSource random;
  const quorvex::builder::BuildReport report = quorvex::builder::BuildSetup(options, random);
  for (const Text& message : report.messages) WriteLine(stderr, message);
  if (!report.succeeded) return kExitFailed;
  WriteLine(stdout, report.setupPath);
  return kExitBuilt;
}
