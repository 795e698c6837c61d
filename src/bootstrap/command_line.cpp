/*
 * Reads the Windows command line for the engine: ProcessArguments splits it and drops the program
 * name, and DecideStartMode picks the start mode from what remains.
 */
#include "bootstrap/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include "media/out_of_process_extraction.h"
#include "platform/wide_text.h"

namespace quorvex {

StartMode DecideStartMode(const std::vector<Text>& arguments) {
  StartMode mode;
  // Only the first argument is checked for the out-of-process marker. The request path is
  // optional, so it stays empty when the marker comes alone.
  if (!arguments.empty() && arguments[0] == kOutOfProcessExtractArgument) {
    mode.kind = StartMode::Kind::OutOfProcessExtraction;
    if (arguments.size() > 1) mode.requestPath = arguments[1];
  }
  return mode;
}

std::vector<Text> ProcessArguments() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<Text> arguments;
  if (!argv) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(FromWide(argv[i]));
  LocalFree(argv);
  return arguments;
}

}  // namespace quorvex
