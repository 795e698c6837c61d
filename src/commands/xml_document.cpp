/*
 * Wraps pugixml for the XML commands. XmlDocument owns the pugi document and hands out XmlElement
 * and XmlSelectedNode values that refer to its nodes. Every name and value is converted between
 * the engine's UTF-16 Text and the library's UTF-8. Loading keeps every node kind, drops
 * whitespace-only text unless asked to keep it, and resets the document on a parse error. Saving
 * picks the byte encoding from the document's own declaration. New element and attribute names are
 * checked first, and invalid names and XPath queries become EEngineError.
 */
#include "commands/xml_document.h"

#include "engine/engine_error.h"

namespace quorvex {
namespace {

// pugixml keeps text as UTF-8; the engine's text is UTF-16.
Text FromXml(const char* text) { return Utf8ToText(text); }
std::string ToXml(TextView text) { return TextToUtf8(text); }

// Collects the library's output into the caller's string. It only appends, so earlier content
// stays in front.
class StringWriter final : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& target) : target_(target) {}
  void write(const void* data, size_t size) override { target_.append(static_cast<const char*>(data), size); }

 private:
  std::string& target_;
};

bool IsCharacterData(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Recurses through child elements in document order, so mixed content keeps its order, and
// comments and processing instructions are skipped. Example: <a>x<b>y</b><!--c-->z</a> gives
// "xyz".
void AppendCharacterData(const pugi::xml_node& node, std::string& text) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (IsCharacterData(child)) {
      text += child.value();
    } else if (child.type() == pugi::node_element) {
      AppendCharacterData(child, text);
    }
  }
}

// Gathers the text as UTF-8 and converts it once at the end.
Text CharacterDataBelow(const pugi::xml_node& node) {
  std::string text;
  AppendCharacterData(node, text);
  return Utf8ToText(text);
}

bool IsNameStart(char16_t c) {
  // Any ASCII letter, '_' or ':' may start a name, and every unit from 0x80 up is accepted without
  // a range check.
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':' || c >= 0x80;
}

bool IsNameCharacter(char16_t c) {
  return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// The what argument names the kind, "element" or "attribute", in the error text.
void RequireName(TextView name, const char* what) {
  if (!IsXmlName(name)) {
    throw EEngineError("'" + TextToUtf8(name) + "' is not a valid XML " + what + " name");
  }
}

// The byte encoding of the saved file: the one the declaration names, as far
// as the library can write it.
struct SaveEncoding {
  pugi::xml_encoding encoding;
  // Set only for the two UTF-16 forms.
  bool byteOrderMark;
};

// Only the first declaration node is read, and its encoding name is compared in lower case.
// Example: "UTF-16" gives little-endian UTF-16 with a mark, while "windows-1252" or no declaration
// gives UTF-8 without one.
SaveEncoding EncodingOf(const pugi::xml_document& document) {
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_declaration) continue;
    const Text name = LowerText(FromXml(node.attribute("encoding").value()));
    if (name == u"utf-16" || name == u"utf-16le" || name == u"ucs-2" || name == u"unicode") {
      return {pugi::encoding_utf16_le, true};
    }
    if (name == u"utf-16be") return {pugi::encoding_utf16_be, true};
    if (name == u"iso-8859-1" || name == u"latin1" || name == u"latin-1") return {pugi::encoding_latin1, false};
    break;
  }
  return {pugi::encoding_utf8, false};
}

// Whether a UTF-8 text holds a character above U+00FF: those, and only
// those, begin with a byte above 0xC3.
bool HasCharacterAboveLatin1(const char* text) {
  for (; *text != '\0'; ++text) {
    // UTF-8 continuation bytes never exceed 0xBF, so a single byte above 0xC3 proves such a
    // character. Example: "é" is C3 A9 and passes, while "€" begins with E2 and fails.
    if (static_cast<unsigned char>(*text) > 0xC3) return true;
  }
  return false;
}

// Checks the node's name, value and attributes, then every descendant depth-first, and stops at
// the first hit.
bool HoldsCharacterAboveLatin1(const pugi::xml_node& node) {
  if (HasCharacterAboveLatin1(node.name()) || HasCharacterAboveLatin1(node.value())) return true;
  for (const pugi::xml_attribute attribute : node.attributes()) {
    if (HasCharacterAboveLatin1(attribute.name()) || HasCharacterAboveLatin1(attribute.value())) return true;
  }
  for (const pugi::xml_node child : node.children()) {
    if (HoldsCharacterAboveLatin1(child)) return true;
  }
  return false;
}

// Escapes for a double-quoted attribute value, so '>' and the apostrophe are kept as they are. Its
// only caller is the attribute form of XmlText.
std::string Escaped(const std::string& value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

// 1 means flat, 2 means indented, and any other number means no formatting.
XmlOutputFormat XmlOutputFormatOf(int32_t number) {
  if (number == 1) return XmlOutputFormat::Flat;
  if (number == 2) return XmlOutputFormat::Indented;
  return XmlOutputFormat::None;
}

// Example: "a-1" is a name, while "1a", "-a" and "" are not.
bool IsXmlName(TextView name) {
  if (name.empty() || !IsNameStart(name.front())) return false;
  for (char16_t c : name) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

// --- XmlElement ---------------------------------------------------------

Text XmlElement::Name() const { return FromXml(node_.name()); }

// Concatenates all text and CDATA below the element, nested elements included.
Text XmlElement::InnerText() const { return CharacterDataBelow(node_); }

void XmlElement::SetText(TextView text) {
  // The next sibling is taken before removal, because a removed child can no longer be stepped
  // from.
  for (pugi::xml_node child = node_.first_child(); child;) {
    const pugi::xml_node next = child.next_sibling();
    if (IsCharacterData(child)) node_.remove_child(child);
    child = next;
  }
  // All direct text and CDATA children are replaced by one text node placed first, and an empty
  // text just removes them. Child elements keep their places.
  if (!text.empty()) node_.prepend_child(pugi::node_pcdata).set_value(ToXml(text).c_str());
}

// The lookup uses the exact name, with letter case significant.
std::optional<Text> XmlElement::Attribute(TextView name) const {
  const pugi::xml_attribute attribute = node_.attribute(ToXml(name).c_str());
  if (!attribute) return std::nullopt;
  return FromXml(attribute.value());
}

size_t XmlElement::AttributeCount() const {
  size_t count = 0;
  for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute()) ++count;
  return count;
}

void XmlElement::SetAttribute(TextView name, TextView value) {
  const std::string key = ToXml(name);
  pugi::xml_attribute attribute = node_.attribute(key.c_str());
  // The name is checked only when a new attribute is created. An existing attribute is updated
  // whatever its name.
  if (!attribute) {
    RequireName(name, "attribute");
    attribute = node_.append_attribute(key.c_str());
  }
  attribute.set_value(ToXml(value).c_str());
}

void XmlElement::RemoveAttribute(TextView name) { node_.remove_attribute(ToXml(name).c_str()); }

void XmlElement::RemoveAttributes() { node_.remove_attributes(); }

// Keeps only element children and skips text, comments and other nodes.
std::vector<XmlElement> XmlElement::Children() const {
  std::vector<XmlElement> children;
  for (pugi::xml_node child = node_.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) children.emplace_back(child);
  }
  return children;
}

XmlElement XmlElement::AppendChild(TextView name) {
  RequireName(name, "element");
  return XmlElement(node_.append_child(ToXml(name).c_str()));
}

void XmlElement::RemoveChild(XmlElement child) { node_.remove_child(child.node_); }

// --- XmlSelectedNode ----------------------------------------------------

Text XmlSelectedNode::XmlText() const {
  // An attribute prints as name="value" with the value escaped. Any other node is printed raw by
  // the library, so an element comes with its markup and children.
  if (const pugi::xml_attribute attribute = node_.attribute()) {
    return FromXml(attribute.name()) + u"=\"" + Utf8ToText(Escaped(attribute.value())) + u"\"";
  }
  std::string markup;
  StringWriter writer(markup);
  node_.node().print(writer, "", pugi::format_raw);
  return Utf8ToText(markup);
}

Text XmlSelectedNode::Name() const {
  if (const pugi::xml_attribute attribute = node_.attribute()) return FromXml(attribute.name());
  const pugi::xml_node node = node_.node();
  switch (node.type()) {
    // Node kinds without a name get names such as "#text". Other kinds use the library's name for
    // them.
    case pugi::node_document: return u"#document";
    case pugi::node_pcdata: return u"#text";
    case pugi::node_cdata: return u"#cdata-section";
    case pugi::node_comment: return u"#comment";
    default: return FromXml(node.name());
  }
}

Text XmlSelectedNode::Value() const {
  if (const pugi::xml_attribute attribute = node_.attribute()) return FromXml(attribute.value());
  const pugi::xml_node node = node_.node();
  switch (node.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    // Elements and the document have no value of their own; their text comes through InnerText.
    case pugi::node_pi: return FromXml(node.value());
    default: return Text();
  }
}

Text XmlSelectedNode::InnerText() const {
  const pugi::xml_node node = node_.node();
  // Only element and document nodes collect text from below. Attributes and other nodes give their
  // Value.
  if (!node_.attribute() && (node.type() == pugi::node_element || node.type() == pugi::node_document)) {
    return CharacterDataBelow(node);
  }
  return Value();
}

// --- XmlDocument --------------------------------------------------------

bool XmlDocument::Load(std::string_view bytes, bool preserveWhiteSpace) {
  // parse_full keeps declarations, comments, processing instructions and the doctype.
  // Whitespace-only text is kept only when asked.
  const unsigned options = pugi::parse_full | (preserveWhiteSpace ? pugi::parse_ws_pcdata : 0u);
  // The parser reads the first bytes as 32-bit units to recognise the
  // encoding, which needs 4-byte alignment: bytes from inside a larger
  // buffer are parsed from a copy.
  if (reinterpret_cast<uintptr_t>(bytes.data()) % alignof(uint32_t) != 0) {
    const std::string aligned(bytes);
    // load_buffer copies the bytes it parses, so this temporary copy can go once the nested call
    // returns.
    return Load(aligned, preserveWhiteSpace);
  }
  const pugi::xml_parse_result result = document_.load_buffer(bytes.data(), bytes.size(), options);
  // A failed parse empties the document, so no partly built tree is left behind.
  if (!result) document_.reset();
  return static_cast<bool>(result);
}

std::string XmlDocument::Save(XmlOutputFormat format) const {
  // The declaration is the document's own node: the library adds none.
  unsigned flags = pugi::format_no_declaration;
  const char* indent = "";
  // None writes no newlines or indentation. Flat puts one node per line with an empty indent.
  // Indented adds two spaces per level.
  switch (format) {
    case XmlOutputFormat::None: flags |= pugi::format_raw; break;
    case XmlOutputFormat::Flat: flags |= pugi::format_indent; break;
    case XmlOutputFormat::Indented:
      flags |= pugi::format_indent;
      indent = "  ";
      break;
  }
  const SaveEncoding encoding = EncodingOf(document_);
  // Only the UTF-16 encodings ask for a byte-order mark.
  if (encoding.byteOrderMark) flags |= pugi::format_write_bom;
  std::string bytes;
  StringWriter writer(bytes);
  if (encoding.encoding == pugi::encoding_latin1 && HoldsCharacterAboveLatin1(document_)) {
    // ISO-8859-1 has no byte for these characters: the writer would put "?"
    // in their place, losing values and breaking names. The file is written
    // as UTF-8 instead, and its declaration says so.
    pugi::xml_document copy;
    // The copy is edited so the document itself keeps its declared encoding.
    copy.reset(document_);
    for (pugi::xml_node node = copy.first_child(); node; node = node.next_sibling()) {
      // Each top-level declaration in the copy is changed to say UTF-8.
      if (node.type() == pugi::node_declaration) node.attribute("encoding").set_value("UTF-8");
    }
    copy.save(writer, indent, flags, pugi::encoding_utf8);
    return bytes;
  }
  document_.save(writer, indent, flags, encoding.encoding);
  return bytes;
}

void XmlDocument::AddDeclaration(TextView encoding) {
  // The declaration goes before any node the document already has.
  pugi::xml_node declaration = document_.prepend_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value("1.0");
  // The encoding text is written as given, even when empty, and Save later reads it to choose the
  // byte encoding.
  declaration.append_attribute("encoding").set_value(ToXml(encoding).c_str());
}

// With no element child, the returned XmlElement wraps an empty node.
XmlElement XmlDocument::DocumentElement() const { return XmlElement(document_.document_element()); }

void XmlDocument::RemoveDocumentElement() {
  const pugi::xml_node root = document_.document_element();
  if (root) document_.remove_child(root);
}

XmlElement XmlDocument::ReplaceDocumentElement(TextView name) {
  // The name is checked before the old root is removed, so an invalid name leaves the document
  // unchanged.
  RequireName(name, "element");
  RemoveDocumentElement();
  // The new root is appended last, after any declaration or comments.
  return XmlElement(document_.append_child(ToXml(name).c_str()));
}

std::vector<XmlSelectedNode> XmlDocument::Select(const pugi::xpath_node& context, TextView query) {
  const std::string expression = ToXml(query);
  pugi::xpath_node_set found;
  try {
    // The query is compiled on each call. A syntax error raises xpath_exception, which is rethrown
    // as EEngineError naming the query.
    const pugi::xpath_query compiled(expression.c_str());
    // A query that does not yield a node set, such as count(), also throws here and is reported
    // the same way.
    found = compiled.evaluate_node_set(context);
  } catch (const pugi::xpath_exception& error) {
    throw EEngineError("Invalid XPath query '" + expression + "': " + error.what());
  }
  // Sorting puts the results in document order, whatever order the query produced them in.
  found.sort();
  std::vector<XmlSelectedNode> nodes;
  nodes.reserve(found.size());
  for (const pugi::xpath_node& node : found) nodes.emplace_back(node);
  return nodes;
}

}  // namespace quorvex
