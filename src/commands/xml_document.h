// The XML document model the XML commands work on: load from bytes, save to
// bytes with an output format, the document element, child elements,
// attributes, text, and XPath node selection. A thin layer over pugixml that
// speaks the engine's UTF-16 text, so the commands read in their own terms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/text.h"

namespace quorvex {

// The output formats of a saved document.
enum class XmlOutputFormat {
  None = 0,      // the nodes as they are, nothing added between them
  Flat = 1,      // every node on a line of its own
  Indented = 2,  // every node on a line of its own, indented by depth
};
// Format numbers other than 1 and 2 write the document as it is.
XmlOutputFormat XmlOutputFormatOf(int32_t number);

// A name that can stand for an element or attribute in a saved file.
bool IsXmlName(TextView name);

// An element of a document; a null element stands for "none". It stays valid
// while its document lives and the element is not removed.
class XmlElement {
 public:
  XmlElement() = default;
  explicit XmlElement(pugi::xml_node node) : node_(node) {}

  explicit operator bool() const { return !node_.empty(); }
  bool operator==(const XmlElement& other) const { return node_ == other.node_; }

  Text Name() const;
  // All character data below the element, in document order.
  Text InnerText() const;
  // Replaces the element's own character data by text; child elements stay.
  void SetText(TextView text);

  std::optional<Text> Attribute(TextView name) const;
  size_t AttributeCount() const;
  // Throws EEngineError when name cannot be written as an attribute name.
  void SetAttribute(TextView name, TextView value);
  void RemoveAttribute(TextView name);
  void RemoveAttributes();

  // Element children in document order.
  std::vector<XmlElement> Children() const;
  // Throws EEngineError when name cannot be written as an element name.
  XmlElement AppendChild(TextView name);
  void RemoveChild(XmlElement child);

  // As a context node for XmlDocument::Select.
  pugi::xpath_node AsContext() const { return pugi::xpath_node(node_); }

 private:
  pugi::xml_node node_;
};

// A node chosen by an XPath query: an element, an attribute, character data,
// a comment, a processing instruction or the document itself.
class XmlSelectedNode {
 public:
  explicit XmlSelectedNode(pugi::xpath_node node) : node_(node) {}
  // The node's markup as it would be saved (an attribute: name="value").
  Text XmlText() const;
  // Element and attribute names; "#text", "#comment" and the like otherwise.
  Text Name() const;
  // Attribute values and character data; "" for elements and the document.
  Text Value() const;
  // The value, or for elements and the document all character data below.
  Text InnerText() const;

  const pugi::xpath_node& Node() const { return node_; }

 private:
  pugi::xpath_node node_;
};

class XmlDocument {
 public:
  XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Parses bytes (the encoding is taken from a byte-order mark or the
  // declaration); false leaves an empty document. Without
  // preserveWhiteSpace, character data made only of white space is dropped.
  bool Load(std::string_view bytes, bool preserveWhiteSpace);
  // The document as a file's bytes, in the encoding its declaration names
  // (UTF-16 with a byte-order mark, ISO-8859-1, otherwise UTF-8).
  std::string Save(XmlOutputFormat format) const;

  // Inserts the declaration <?xml version="1.0" encoding="..."?> first.
  void AddDeclaration(TextView encoding);

  XmlElement DocumentElement() const;
  // Removes the document element (and with it everything below it).
  void RemoveDocumentElement();
  // A new empty document element named name, replacing any existing one.
  XmlElement ReplaceDocumentElement(TextView name);

  // Evaluates query with context as its context node; the selected nodes in
  // document order. A query that is not a node-selecting XPath expression
  // throws EEngineError.
  static std::vector<XmlSelectedNode> Select(const pugi::xpath_node& context, TextView query);

 private:
  pugi::xml_document document_;
};

}  // namespace quorvex
