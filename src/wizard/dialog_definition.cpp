/*
 * Reads a dialog definition in two stages, locating the form resource and then parsing its stream.
 * A byte fault from either stage becomes an EDialogDefinitionError naming the offset, the stage
 * and any context.
 */
#include "wizard/dialog_definition.h"

#include <string>

#include "wizard/form_byte_cursor.h"
#include "wizard/form_stream_reader.h"
#include "wizard/resource_file.h"

namespace quorvex {
namespace {

[[noreturn]] void Fail(const FormByteFault& fault, std::string_view where) {
  std::string message = "The dialog definition cannot be read: " + fault.what + " at byte " +
                        std::to_string(fault.offset) + " of " + std::string(where);
  if (!fault.context.empty()) message += ", in " + fault.context;
  throw EDialogDefinitionError(message + ".");
}

}  // namespace

FormObject ReadDialogDefinition(std::string_view fileBytes) {
  std::string_view stream;
  try {
    stream = FindFormResource(fileBytes);
  } catch (const FormByteFault& fault) {
    // The stage name tells the reader whether the offset counts in the whole file or in the
    // extracted form stream.
    Fail(fault, "the file");
  }
  try {
    return ReadFormStream(stream);
  } catch (const FormByteFault& fault) {
    Fail(fault, "the form stream");
  }
}

}  // namespace quorvex
