// A file's version quadruple, read from its version resource.
#pragma once

#include "commands/version_quadruple.h"
#include "platform/text.h"

namespace quorvex {

// The fixed file information's file version: major and minor from its most
// significant word, release and build from its least significant one.
// 0.0.0.0 for a file without a version resource, or one that cannot be read.
VersionQuadruple FileVersionQuadruple(const Text& path);

}  // namespace quorvex
