// What an abandoned extraction leaves behind. The archive library decodes
// every file into a temporary name beside its target,
// "<target>.<process id>-<thread id>-<counter>.qvxtmp" (all hexadecimal),
// and renames it into place once its data checked out, so finished files
// are whole; a worker given up in the middle of a file leaves that
// temporary file, possibly still held open by the worker, which runs on
// until it notices it should stop.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quorvex {

struct AbandonedFiles {
  int removed = 0;           // deleted at once
  int removedAtRestart = 0;  // still held open: Windows deletes them at the next start
  int left = 0;              // neither deleted nor marked for deletion at the next start
};

// Removes the library's temporary files of this process (processId) from
// destination and every folder below it. Other files, and the temporary
// files of other processes (an extraction running elsewhere), are left
// alone.
AbandonedFiles RemoveAbandonedExtractionFiles(TextView destination, uint32_t processId);

}  // namespace quorvex
