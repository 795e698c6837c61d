// The document work of "Edit XML File": find, create, change or delete the
// elements an element path names, and the saved form of the result.
#pragma once

#include <string>
#include <vector>

#include "commands/xml_document.h"
#include "platform/text.h"

namespace quorvex {

enum class XmlEditMode {
  Set,               // create what is missing, overwrite values (0 and any unlisted number)
  ModifyExisting,    // 1
  Add,               // 2
  DeleteElements,    // 3
  DeleteAttributes,  // 4
};
XmlEditMode XmlEditModeOf(int32_t number);

struct XmlAttributeItem {
  Text name;
  Text value;
};

// The attribute list: a comma text whose every item is a comma text of name
// and value (a missing value is "").
std::vector<XmlAttributeItem> ParseAttributeList(TextView list);

struct XmlEdit {
  std::vector<Text> path;  // element names from the document element down
  Text text;               // element text; "" leaves the text alone
  std::vector<XmlAttributeItem> attributes;
  XmlEditMode mode = XmlEditMode::Set;
  bool allMatches = false;
};

// Applies edit to document. Returns whether the document is to be saved:
// false when an edit that only changes what exists finds nothing to change,
// and when an add finds the element present already.
bool ApplyXmlEdit(XmlDocument& document, const XmlEdit& edit);

// The file's new bytes. With a layout format and preserveWhiteSpace clear,
// the document is read back without its white space and written again, so
// the layout is rebuilt instead of mixed with the old one.
std::string SavedXml(const XmlDocument& document, XmlOutputFormat format, bool preserveWhiteSpace);

}  // namespace quorvex
