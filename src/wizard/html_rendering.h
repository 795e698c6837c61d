// A page's HTML shown without a browser engine: its text, headings, emphasis,
// paragraphs, list items and links rendered as rich text (RTF) that the rich
// edit control displays. Scripts, styles and comments are left out; a link
// shows its text underlined in blue, followed by its address.
#pragma once

#include <string>

#include "platform/text.h"

namespace quorvex {

std::string RenderHtmlAsRtf(TextView html);

}  // namespace quorvex
