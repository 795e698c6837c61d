/*
 * Turns a dialog source into a form tree or into a compiled definition file. The first bytes
 * decide the route: anything that looks compiled goes to ReadDialogDefinition and is never tried
 * as text. Otherwise the bytes are decoded (UTF-16 LE after its mark, else strict UTF-8) and
 * parsed. Every fault is appended to the caller's error list instead of thrown.
 * CompileDialogSource builds on ReadDialogSource, writes the tree, and accepts the result only if
 * reading it back gives the same tree.
 */
#include "qvxbuild/core/dialog_source.h"

#include "qvxbuild/core/dialog_stream_writer.h"
#include "qvxbuild/core/dialog_text_parser.h"
#include "wizard/dialog_definition.h"

namespace quorvex::builder {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
// The empty entry a 32-bit resource file starts with: no data, a 32-byte
// header.
constexpr std::string_view kResourceFileStart("\0\0\0\0\x20\0\0\0", 8);

std::optional<Text> DecodeText(std::string_view bytes) {
  if (bytes.substr(0, kUtf16Mark.size()) == kUtf16Mark) {
    bytes.remove_prefix(kUtf16Mark.size());
    Text text;
    // Units are little-endian pairs; a trailing odd byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    }
    return text;
  }
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) bytes.remove_prefix(kUtf8Mark.size());
  Text text = Utf8ToText(bytes);
  // Malformed UTF-8 would come back as replacement characters.
  if (TextToUtf8(text) != bytes) return std::nullopt;
  return text;
}

}  // namespace

// "TPF0" opens a bare form stream, and kResourceFileStart opens a 32-bit resource file. Any other
// first byte of 0xFF is also treated as compiled, unless it begins the UTF-16 mark 0xFF 0xFE.
bool IsCompiledDialog(std::string_view bytes) {
  return bytes.substr(0, 4) == "TPF0" || bytes.substr(0, kResourceFileStart.size()) == kResourceFileStart ||
         (!bytes.empty() && static_cast<uint8_t>(bytes[0]) == 0xFF && bytes.substr(0, 2) != kUtf16Mark);
}

std::optional<FormObject> ReadDialogSource(std::string_view bytes, const Text& file, std::vector<SourceError>& errors) {
  if (IsCompiledDialog(bytes)) {
    try {
      return ReadDialogDefinition(bytes);
    } catch (const EDialogDefinitionError& error) {
      errors.push_back(SourceError{file, 0, error.Message()});
      return std::nullopt;
    }
  }
  const std::optional<Text> text = DecodeText(bytes);
  if (!text) {
    errors.push_back(SourceError{file, 0, u"a dialog definition is either compiled or text in UTF-8 (or UTF-16 with "
                                          u"a byte-order mark); this one is neither"});
    return std::nullopt;
  }
  try {
    return ParseDialogText(*text);
  } catch (const DialogTextError& error) {
    // The line goes into its own field, and the column is appended to the message text.
    errors.push_back(SourceError{file, error.line, error.message + u" (column " + IntToText(error.column) + u")"});
    return std::nullopt;
  }
}

std::optional<std::string> CompileDialogSource(std::string_view bytes, const Text& file,
                                               std::vector<SourceError>& errors) {
  const std::optional<FormObject> tree = ReadDialogSource(bytes, file, errors);
  if (!tree) return std::nullopt;
  try {
    std::string definition = WriteDialogDefinition(*tree);
    // A tree that the writer encodes but that reads back differently is refused here, not left for
    // the engine to find later.
    if (ReadDialogDefinition(definition) != *tree) {
      throw EEngineError("the written definition reads back differently");
    }
    return definition;
  } catch (const EEngineError& error) {
    errors.push_back(SourceError{file, 0, error.Message()});
    return std::nullopt;
  }
}

}  // namespace quorvex::builder
