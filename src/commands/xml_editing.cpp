#include "commands/xml_editing.h"

#include "engine/comma_text.h"

namespace quorvex {
namespace {

bool ChangesOnlyWhatExists(XmlEditMode mode) {
  return mode == XmlEditMode::ModifyExisting || mode == XmlEditMode::DeleteElements ||
         mode == XmlEditMode::DeleteAttributes;
}

bool Deletes(XmlEditMode mode) {
  return mode == XmlEditMode::DeleteElements || mode == XmlEditMode::DeleteAttributes;
}

// An element matches when its text (line feeds as CR LF) and its attributes
// are exactly those of the edit.
bool Matches(const XmlElement& element, const XmlEdit& edit) {
  if (ReplaceAll(element.InnerText(), u"\n", u"\r\n") != edit.text) return false;
  if (element.AttributeCount() != edit.attributes.size()) return false;
  for (const XmlAttributeItem& item : edit.attributes) {
    const std::optional<Text> value = element.Attribute(item.name);
    if (!value || *value != item.value) return false;
  }
  return true;
}

void ChangeTarget(XmlElement& target, const XmlEdit& edit) {
  if (!edit.text.empty() && !Deletes(edit.mode)) target.SetText(edit.text);
  if (edit.attributes.empty() && edit.mode == XmlEditMode::DeleteAttributes) target.RemoveAttributes();
  for (const XmlAttributeItem& item : edit.attributes) {
    if (target.Attribute(item.name)) {
      if (Deletes(edit.mode)) {
        target.RemoveAttribute(item.name);
      } else if (edit.mode != XmlEditMode::Add) {
        target.SetAttribute(item.name, item.value);
      }
    } else if (!ChangesOnlyWhatExists(edit.mode)) {
      target.SetAttribute(item.name, item.value);
    }
  }
}

enum class Descent { Found, NotFound, AlreadyPresent };

// Walks the path below the document element. Children are scanned from the
// last to the first, so without allMatches the last of a name in document
// order is taken, and with it every one is a target at the last level while
// the first in document order leads on at the levels above.
Descent Descend(XmlElement current, const XmlEdit& edit, std::vector<XmlElement>& targets) {
  const std::vector<Text>& names = edit.path;
  for (size_t level = 1; level < names.size(); ++level) {
    const bool last = level + 1 == names.size();
    const std::vector<XmlElement> children = current.Children();
    XmlElement taken;
    bool deleted = false;
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (child->Name() != names[level]) continue;
      if (last && edit.mode == XmlEditMode::DeleteElements) {
        if (!Matches(*child, edit)) continue;
        current.RemoveChild(*child);
        deleted = true;
        if (!edit.allMatches) break;
        continue;
      }
      if (last && edit.mode == XmlEditMode::Add) {
        if (edit.allMatches && Matches(*child, edit)) return Descent::AlreadyPresent;
        continue;
      }
      taken = *child;
      if (last) targets.push_back(taken);
      if (!edit.allMatches) break;
    }
    if (deleted) return Descent::Found;
    if (!taken) {
      if (ChangesOnlyWhatExists(edit.mode)) return Descent::NotFound;
      taken = current.AppendChild(names[level]);
      if (last) targets.push_back(taken);
    }
    current = taken;
  }
  return Descent::Found;
}

}  // namespace

XmlEditMode XmlEditModeOf(int32_t number) {
  switch (number) {
    case 1: return XmlEditMode::ModifyExisting;
    case 2: return XmlEditMode::Add;
    case 3: return XmlEditMode::DeleteElements;
    case 4: return XmlEditMode::DeleteAttributes;
    default: return XmlEditMode::Set;
  }
}

std::vector<XmlAttributeItem> ParseAttributeList(TextView list) {
  std::vector<XmlAttributeItem> items;
  for (const Text& item : DecodeCommaText(list)) {
    const std::vector<Text> parts = DecodeCommaText(item);
    if (parts.empty()) continue;
    items.push_back({parts[0], parts.size() > 1 ? parts[1] : Text()});
  }
  return items;
}

bool ApplyXmlEdit(XmlDocument& document, const XmlEdit& edit) {
  if (edit.path.empty()) return false;
  XmlElement root = document.DocumentElement();
  if (!root || root.Name() != edit.path.front()) {
    if (ChangesOnlyWhatExists(edit.mode)) return false;
    root = document.ReplaceDocumentElement(edit.path.front());
  }

  std::vector<XmlElement> targets;
  if (edit.path.size() == 1) {
    if (edit.mode == XmlEditMode::DeleteElements) {
      document.RemoveDocumentElement();
      return true;
    }
    targets.push_back(root);
  } else {
    switch (Descend(root, edit, targets)) {
      case Descent::AlreadyPresent:
      case Descent::NotFound: return false;
      case Descent::Found: break;
    }
    // A change of what exists that found no element leaves the file as it is.
    if (targets.empty() && edit.mode != XmlEditMode::DeleteElements) return false;
  }
  for (XmlElement& target : targets) ChangeTarget(target, edit);
  return true;
}

std::string SavedXml(const XmlDocument& document, XmlOutputFormat format, bool preserveWhiteSpace) {
  std::string bytes = document.Save(format);
  if (format == XmlOutputFormat::None || preserveWhiteSpace) return bytes;
  XmlDocument rebuilt;
  if (!rebuilt.Load(bytes, false)) return bytes;  // a document without an element has no layout to rebuild
  return rebuilt.Save(format);
}

}  // namespace quorvex
