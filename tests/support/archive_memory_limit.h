// A memory limit on the archive library for part of a test, lifted again
// when the owner goes, however the test ends. Header-only: only the tests
// that link the archive library include it.
#pragma once

#include <cstdint>

#include "archive/qvx_archive.h"

namespace quorvex::test_support {

class ScopedArchiveMemoryLimit {
 public:
  explicit ScopedArchiveMemoryLimit(uint64_t bytes) { SetArchiveMemoryLimit(bytes); }
  ~ScopedArchiveMemoryLimit() { SetArchiveMemoryLimit(0); }
  ScopedArchiveMemoryLimit(const ScopedArchiveMemoryLimit&) = delete;
  ScopedArchiveMemoryLimit& operator=(const ScopedArchiveMemoryLimit&) = delete;
};

}  // namespace quorvex::test_support
