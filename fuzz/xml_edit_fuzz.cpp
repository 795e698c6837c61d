// "Edit XML File" on arbitrary documents and edits: the edit never crashes,
// and a well-formed UTF-8 document saves, in every output format and in the
// encoding its declaration names, to bytes that load again. (Bytes that are
// not UTF-8 but declare nothing the parser can see are taken as they are and
// cannot be written back faithfully in another encoding.)
#include "commands/text_lines.h"
#include "commands/xml_editing.h"
#include "engine/engine_error.h"
#include "fuzz_input.h"

namespace {

// Splits at the first NUL byte: the edit's description, then the document.
struct FuzzCase {
  std::string_view edit;
  std::string_view document;
};

FuzzCase Split(std::string_view bytes) {
  const size_t at = bytes.find('\0');
  if (at == std::string_view::npos) return {std::string_view(), bytes};
  return {bytes.substr(0, at), bytes.substr(at + 1)};
}

// Edit description: first byte mode/all/format/white-space bits, then lines
// of path names ('/'-separated), text, and the attribute comma text.
quorvex::XmlEdit EditOf(std::string_view description, int& format, bool& preserveWhiteSpace) {
  using namespace quorvex;
  XmlEdit edit;
  if (description.empty()) return edit;
  const auto control = static_cast<unsigned char>(description[0]);
  edit.mode = XmlEditModeOf(control % 6);
  edit.allMatches = (control & 0x08) != 0;
  format = (control >> 4) % 3;
  preserveWhiteSpace = (control & 0x80) != 0;
  description.remove_prefix(1);

  std::string_view fields[3];
  for (auto& field : fields) {
    const size_t end = description.find('\n');
    field = description.substr(0, end);
    description = end == std::string_view::npos ? std::string_view() : description.substr(end + 1);
  }
  const Text path = Utf8ToText(fields[0]);
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = path.find(u'/', start);
    edit.path.push_back(path.substr(start, end == Text::npos ? Text::npos : end - start));
    if (end == Text::npos) break;
    start = end + 1;
  }
  edit.text = Utf8ToText(fields[1]);
  edit.attributes = ParseAttributeList(Utf8ToText(fields[2]));
  return edit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  const FuzzCase input = Split(fuzz::Bytes(data, size));
  int format = 0;
  bool preserveWhiteSpace = false;
  const XmlEdit edit = EditOf(input.edit, format, preserveWhiteSpace);

  XmlDocument document;
  if (!document.Load(input.document, preserveWhiteSpace)) return 0;
  try {
    ApplyXmlEdit(document, edit);
  } catch (const EEngineError&) {
    // Names that cannot be written are refused: the document is not saved.
    return 0;
  }
  const std::string saved = SavedXml(document, XmlOutputFormatOf(format), preserveWhiteSpace);
  XmlDocument reloaded;
  if (IsUtf8(input.document) && document.DocumentElement() && !reloaded.Load(saved, true)) __builtin_trap();
  return 0;
}
