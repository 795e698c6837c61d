// The HTML viewer of a page: a document rendered into its rich edit with
// clickable links, the actions of a link click, and the meta refresh that
// moves the viewer on to another page after a delay.
#pragma once

#include <windows.h>

#include <richedit.h>

#include "wizard/page_control_windows.h"

namespace quorvex {

// A text file a viewer shows: UTF-16 or UTF-8 by their byte-order marks,
// UTF-8 when it is valid UTF-8, else the ANSI code page.
Text DecodeTextFile(const std::string& bytes);

// Shows html in the viewer; path is the file it came from ("" for text of
// the definition), folder what its links and refresh are relative to. A meta
// refresh whose target exists starts its timer; pageWindow's caption takes
// the title of a page the refresh loads.
void ShowHtmlDocument(PageControl& viewer, TextView html, TextView path, TextView folder);
// Reads a page file (UTF-8, UTF-16 or ANSI) and shows it; false when it
// cannot be read.
bool ShowHtmlFile(PageControl& viewer, TextView path);

// A click on the viewer (its EN_LINK notification): the link under it is
// followed when the mouse button is released. True when a link was followed.
bool FollowHtmlLink(PageControl& viewer, const ENLINK& link);

}  // namespace quorvex
