/*
 * Builds the finished setup by keeping the engine file only up to the size StubSize reports and
 * appending the written script after it.
 */
#include "qvxbuild/core/setup_image_composer.h"

#include "bootstrap/setup_image.h"
#include "engine/engine_error.h"

namespace quorvex::builder {

std::string ComposeSetupImage(std::string_view engineFile, const CompiledScript& script) {
  const std::optional<uint64_t> stubSize = StubSize(engineFile);
  if (!stubSize || *stubSize == 0 || *stubSize > engineFile.size()) {
    throw EEngineError("the engine file is not a complete Windows executable");
  }
  std::string image(engineFile.substr(0, *stubSize));
  image += WriteCompiledScript(script);
  return image;
}

}  // namespace quorvex::builder
