// What "Get XML File Settings" and "Evaluate XPath Query" read from a loaded
// document.
#pragma once

#include <vector>

#include "commands/xml_document.h"
#include "platform/text.h"

namespace quorvex {

// The names of an element path a\b\c; empty names (doubled or trailing
// backslashes) are left out.
std::vector<Text> SplitElementPath(TextView path);

// The elements the path names, each at every level the first of its name in
// document order and at the last level all of that name, last in document
// order first. A path of one name is the document element; when a name is
// not found nothing is returned.
std::vector<XmlElement> ElementsAtPath(const XmlDocument& document, const std::vector<Text>& names);

// For each element at path: the value of its attribute attributeName (left
// out when it has none), or with an empty attributeName its text with line
// feeds written as "$NEWLINE$".
std::vector<Text> ElementSettings(const XmlDocument& document, TextView path, TextView attributeName);

// What a result node of a query gives, by the script's result kind.
enum class XPathResultKind { XmlText = 0, Name = 1, Value = 2, Text = 3 };

// Evaluates a chain of XPath expressions separated by "+": each one runs with
// the first node of the previous one as its context (the document element
// for the first). When an expression before the last selects nothing, the
// chain has no context left and gives nothing. An expression that is not a
// node-selecting XPath expression throws EEngineError.
std::vector<Text> EvaluateXPathChain(const XmlDocument& document, TextView query, int32_t kind);

}  // namespace quorvex
