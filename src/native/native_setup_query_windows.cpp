/*
 * Stores, as boolean text, whether the product log for the path in parameter 1 exists, into the
 * output named by parameter 2.
 */
#include "native/native_setup_query_windows.h"

#include "commands/command_conventions.h"
#include "native/engine_cache_paths.h"

namespace quorvex {

void RunIsNativeSetupInstalled(CommandContext& context) {
  const Text output = context.Parameter(2);
  DeclareOutput(output);
  StoreDeclaredOutput(output, BoolText(ProductLogExists(PathParameter(context, 1))), u"NativeQueryProductState");
}

}  // namespace quorvex
