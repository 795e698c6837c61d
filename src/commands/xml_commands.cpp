#include "commands/xml_commands.h"

#include "commands/command_conventions.h"
#include "commands/command_services.h"
#include "commands/file_content.h"
#include "commands/xml_document.h"
#include "commands/xml_editing.h"
#include "commands/xml_reading.h"
#include "engine/engine_error.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

// Loads the file for reading; a missing, unreadable or malformed file leaves
// the document empty, which the readers turn into an empty result.
bool LoadForReading(const Text& path, XmlDocument& document) {
  if (!FileExists(path)) return false;
  const FileBytes file = ReadFileBytes(path);
  return file.state == FileBytes::State::Read && document.Load(file.bytes, false);
}

XmlEdit EditOf(const CommandContext& context) {
  XmlEdit edit;
  edit.path = SplitElementPath(PathParameter(context, 4));
  edit.text = ExpandedParameter(context, 5);
  edit.attributes = ParseAttributeList(RawParameter(context, 6));
  for (XmlAttributeItem& item : edit.attributes) {
    item.name = ExpandVariables(item.name);
    item.value = ExpandVariables(item.value);
  }
  edit.mode = XmlEditModeOf(NumberParameter(context, 7));
  edit.allMatches = FlagParameter(context, 8);
  return edit;
}

}  // namespace

void RunGetXmlFileSettings(CommandContext& context) {
  const Text file = PathParameter(context, 2);
  const Text path = PathParameter(context, 3);
  const Text attributeName = ExpandedParameter(context, 4);
  Text result;
  {
    const auto view = SystemOf(context).EnterFileSystemView(context.engine);
    XmlDocument document;
    if (LoadForReading(view->Path(file), document)) result = JoinLines(ElementSettings(document, path, attributeName));
  }
  StoreDeclaredOutput(RawParameter(context, 1), result, OriginOf(context));
}

void RunEvaluateXPathQuery(CommandContext& context) {
  const Text file = PathParameter(context, 1);
  const Text query = PathParameter(context, 2);
  const int32_t kind = NumberParameter(context, 4);
  Text result;
  {
    const auto view = SystemOf(context).EnterFileSystemView(context.engine);
    XmlDocument document;
    if (LoadForReading(view->Path(file), document)) result = JoinLines(EvaluateXPathChain(document, query, kind));
  }
  StoreDeclaredOutput(RawParameter(context, 3), result, OriginOf(context));
}

void RunEditXmlFile(CommandContext& context) {
  const Text file = PathParameter(context, 1);
  const Text encoding = RawParameter(context, 2);
  const XmlOutputFormat format = XmlOutputFormatOf(NumberParameter(context, 3));
  const XmlEdit edit = EditOf(context);
  const bool preserveWhiteSpace = FlagParameter(context, 9);
  const bool backup = FlagParameter(context, 10);

  const auto view = SystemOf(context).EnterFileSystemView(context.engine);
  const Text path = view->Path(file);
  XmlDocument document;
  bool loaded = false;
  // Content that is there but cannot be parsed is replaced by a new
  // document; it is kept in a backup copy first unless the script made one.
  bool keepUnparsedOriginal = false;
  if (FileExists(path)) {
    if (backup) CopyToBackup(path);
    const FileBytes original = ReadFileBytes(path);
    // A file that exists but cannot be read (locked, no access) is never
    // replaced by a new document.
    if (original.state != FileBytes::State::Read) {
      throw EEngineError(FileErrorMessage("Cannot read", path, original.error));
    }
    loaded = document.Load(original.bytes, preserveWhiteSpace);
    keepUnparsedOriginal = !loaded && !backup && !original.bytes.empty();
  }
  if (!loaded) document.AddDeclaration(encoding);

  if (!ApplyXmlEdit(document, edit)) return;
  const std::string bytes = SavedXml(document, format, preserveWhiteSpace);
  if (keepUnparsedOriginal) CopyToBackup(path);
  ReplaceFileContent(path, bytes);
}

}  // namespace quorvex
