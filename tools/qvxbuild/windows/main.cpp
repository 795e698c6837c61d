// qvxbuild: builds a finished setup from a script source.
//
//   qvxbuild --engine <qvxstub.exe> [--out <folder>] [--name <setup name>]
//            [--resources <folder>] [--archive-library <qvx.lib>] <script source>
//
// Exit codes: 0 built, 1 the source or the build failed (each fault on its
// own line of the error output), 2 the command line is wrong.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/wide_text.h"
#include "qvxbuild/windows/setup_builder.h"

namespace {

using quorvex::Text;
using quorvex::builder::BuildOptions;

constexpr int kExitBuilt = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void WriteLine(FILE* stream, const Text& text) {
  const std::string utf8 = quorvex::TextToUtf8(text) + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

int Usage(const Text& problem) {
  if (!problem.empty()) WriteLine(stderr, u"qvxbuild: " + problem);
  WriteLine(stderr,
            u"usage: qvxbuild --engine <engine executable> [--out <folder>] [--name <setup name>]\n"
            u"                [--resources <folder>] [--archive-library <qvx.lib>] <script source>");
  return kExitUsage;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  BuildOptions options;
  struct Option {
    const char16_t* name;
    Text* value;
  };
  const Option known[] = {
      {u"--engine", &options.enginePath},           {u"--out", &options.outputFolder},
      {u"--name", &options.setupName},              {u"--resources", &options.resourceFolder},
      {u"--archive-library", &options.archiveLibraryPath},
  };
  for (int i = 1; i < argc; ++i) {
    const Text argument = quorvex::FromWide(argv[i]);
    if (argument == u"--help" || argument == u"-h") return Usage(Text());
    if (argument.size() > 2 && argument.compare(0, 2, u"--") == 0) {
      const Option* option = nullptr;
      for (const Option& candidate : known) {
        if (argument == candidate.name) option = &candidate;
      }
      if (option == nullptr) return Usage(u"unknown option " + argument);
      if (i + 1 >= argc) return Usage(argument + u" needs a value");
      *option->value = quorvex::FromWide(argv[++i]);
      continue;
    }
    if (!options.sourcePath.empty()) return Usage(u"more than one script source given");
    options.sourcePath = argument;
  }
  if (options.sourcePath.empty()) return Usage(u"no script source given");
  if (options.enginePath.empty()) return Usage(u"--engine is required");

  quorvex::builder::SystemRandomSource random;
  const quorvex::builder::BuildReport report = quorvex::builder::BuildSetup(options, random);
  for (const Text& message : report.messages) WriteLine(stderr, message);
  if (!report.succeeded) return kExitFailed;
  WriteLine(stdout, report.setupPath);
  return kExitBuilt;
}
