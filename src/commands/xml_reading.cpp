/*
 * Reads element settings and XPath results from a loaded document. An element path is split at
 * backslashes and walked from the document element, taking the first child of each name at the
 * inner levels and every child of the last name, last in document order first. ElementSettings
 * turns those elements into attribute values or text. An XPath chain is split at "+", each piece
 * is trimmed, and the pieces run in turn, each with the first node of the one before as its
 * context. Only the nodes of the last expression are rendered, by the result kind.
 */
#include "commands/xml_reading.h"

#include "engine/value_helpers.h"

namespace quorvex {
namespace {

// Blanks around a chained expression do not belong to it.
TextView TrimBlanks(TextView text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

std::vector<TextView> SplitChain(TextView query) {
  std::vector<TextView> parts;
  size_t start = 0;
  while (true) {
    const size_t plus = query.find(u'+', start);
    // A substr length of npos takes the rest of the query, so "//a + @id" gives "//a" and "@id",
    // and a query without "+" gives one part.
    parts.push_back(TrimBlanks(query.substr(start, plus == TextView::npos ? TextView::npos : plus - start)));
    if (plus == TextView::npos) return parts;
    start = plus + 1;
  }
}

Text ResultText(const XmlSelectedNode& node, int32_t kind) {
  // A kind outside 0 to 3 matches no case and falls through to the empty text below.
  switch (static_cast<XPathResultKind>(kind)) {
    case XPathResultKind::XmlText: return node.XmlText();
    case XPathResultKind::Name: return node.Name();
    case XPathResultKind::Value: return node.Value();
    case XPathResultKind::Text: return node.InnerText();
  }
  return Text();
}

}  // namespace

std::vector<Text> SplitElementPath(TextView path) {
  std::vector<Text> names;
  size_t start = 0;
  // Using <= lets an empty name after a trailing backslash end the loop once start passes the end.
  // "a\\\\b\\" gives "a" and "b", because empty stretches have end == start and are skipped.
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == TextView::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::vector<XmlElement> ElementsAtPath(const XmlDocument& document, const std::vector<Text>& names) {
  XmlElement current = document.DocumentElement();
  if (names.empty() || !current || current.Name() != names.front()) return {};
  if (names.size() == 1) return {current};

  // This loop covers only the inner levels; the last name is collected separately below so that
  // every match there is kept.
  for (size_t level = 1; level + 1 < names.size(); ++level) {
    XmlElement next;
    for (const XmlElement& child : current.Children()) {
      if (child.Name() == names[level]) {
        next = child;
        break;
      }
    }
    if (!next) return {};
    current = next;
  }
  std::vector<XmlElement> found;
  const std::vector<XmlElement> children = current.Children();
  // Walking in reverse puts the last match in document order first, the same order in which
  // editing scans children.
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (child->Name() == names.back()) found.push_back(*child);
  }
  return found;
}

std::vector<Text> ElementSettings(const XmlDocument& document, TextView path, TextView attributeName) {
  std::vector<Text> values;
  for (const XmlElement& element : ElementsAtPath(document, SplitElementPath(path))) {
    if (attributeName.empty()) {
      values.push_back(ReplaceAll(element.InnerText(), u"\n", kNewlineMarker));
    } else if (std::optional<Text> value = element.Attribute(attributeName)) {
      values.push_back(std::move(*value));
    }
  }
  return values;
}

std::vector<Text> EvaluateXPathChain(const XmlDocument& document, TextView query, int32_t kind) {
  const XmlElement root = document.DocumentElement();
  if (!root) return {};
  pugi::xpath_node context = root.AsContext();
  std::vector<XmlSelectedNode> selected;
  for (TextView expression : SplitChain(query)) {
    // An earlier expression that selected nothing leaves a null context, and the chain stops here.
    if (!context) return {};
    selected = XmlDocument::Select(context, expression);
    // Select returns nodes in document order, so front() is the first selected node.
    context = selected.empty() ? pugi::xpath_node() : selected.front().Node();
  }
  std::vector<Text> texts;
  texts.reserve(selected.size());
  for (const XmlSelectedNode& node : selected) texts.push_back(ResultText(node, kind));
  return texts;
}

}  // namespace quorvex
