// A page's HTML shown without a browser engine: its text, headings, emphasis,
// paragraphs, list items and links rendered as rich text (RTF) that the rich
// edit control displays. Scripts, styles and comments are left out; a link
// shows its text underlined in blue, followed by its address, and its place
// in the shown text is kept so a click on it can be followed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace quorvex {

// A link of the page: the characters of its text as the rich edit counts
// them (UTF-16 units; a paragraph or line break is one), and its address.
struct HtmlLinkSpan {
  long start = 0;
  long end = 0;
  Text address;

  bool operator==(const HtmlLinkSpan&) const = default;
};

// <meta http-equiv="refresh" content="D; url=U">: after D seconds the page
// at U takes the viewer's place.
struct HtmlMetaRefresh {
  int delaySeconds = 0;
  Text target;

  bool operator==(const HtmlMetaRefresh&) const = default;
};

struct RenderedHtml {
  std::string rtf;
  std::vector<HtmlLinkSpan> links;
  Text title;
  std::optional<HtmlMetaRefresh> refresh;
};

RenderedHtml RenderHtml(TextView html);
std::string RenderHtmlAsRtf(TextView html);

}  // namespace quorvex
