/*
 * Formats a source fault for display, leaving out the line part when the line is zero or below.
 */
#include "qvxbuild/core/source_error.h"

namespace quorvex::builder {

Text FormatSourceError(const SourceError& error) {
  if (error.line <= 0) return error.file + u": " + error.message;
  return error.file + u"(" + IntToText(error.line) + u"): " + error.message;
}

}  // namespace quorvex::builder
