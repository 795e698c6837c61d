// Fresh identifiers for every build: line keys, the revision code. The
// randomness comes in through RandomSource so a test can make builds
// repeatable.
#pragma once

#include <cstdint>
#include <random>

#include "platform/text.h"

namespace quorvex::builder {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual uint64_t Next64() = 0;
};

// The machine's entropy source (std::random_device).
class SystemRandomSource final : public RandomSource {
 public:
  uint64_t Next64() override;

 private:
  std::random_device device_;
};

// A random (version 4) GUID in registry form: upper-case hexadecimal digits,
// hyphenated 8-4-4-4-12, enclosed in braces.
Text NewGuidText(RandomSource& random);

// True for a GUID in registry form (either letter case).
bool IsGuidText(TextView text);

}  // namespace quorvex::builder
