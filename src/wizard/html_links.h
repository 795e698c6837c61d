// What a click on a link of a page's HTML does, decided from its address
// alone, and the address a meta refresh names, made into a file path.
#pragma once

#include "platform/text.h"

namespace quorvex {

enum class HtmlLinkKind {
  PlaySound,     // a local .wav file, played without waiting
  RunProgram,    // a local .exe file, started with the text after it as its parameters
  OpenInViewer,  // a local page (.htm, .html), shown in the viewer in place of this one
  ShellOpen,     // a web address or a mail address, handed to the shell
  Ignore,        // an anchor, or a local file the viewer cannot show
};

struct HtmlLinkAction {
  HtmlLinkKind kind = HtmlLinkKind::Ignore;
  Text file;        // the local file or the address, as the link gives it ("\" separators)
  Text parameters;  // a program's parameters: what follows the first space, else the first "?"

  bool operator==(const HtmlLinkAction&) const = default;
};

// A link without ":" from its third character on (a bare or drive-letter
// path) or with "file:" is local; "http:", "https:" and "mailto:" go to the
// shell, as no web engine is behind the viewer.
HtmlLinkAction ClassifyHtmlLink(TextView address);

// The meta refresh address as a path: percent escapes decoded (UTF-8), a
// leading "file:///" or "file://" removed, and when it holds a "/", "|"
// made ":" and "/" made "\".
Text RefreshTargetPath(TextView target);

// path when it is absolute (a drive or a share), else folder + path.
Text ResolveAgainst(TextView folder, TextView path);

}  // namespace quorvex
