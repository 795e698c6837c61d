/*
 * Turns link addresses from the wizard's HTML pages into actions. ClassifyHtmlLink decides whether
 * an address is a local file to play, run or open in the viewer, a web or mail address for the
 * shell, or nothing. RefreshTargetPath and ResolveAgainst turn a link target into a backslash
 * path, anchoring relative paths to a folder. Local paths all go through the same steps: a file:
 * prefix is stripped, %XX escapes are decoded as UTF-8, and forward slashes become backslashes.
 */
#include "wizard/html_links.h"

#include <string>

namespace quorvex {
namespace {

// Only ASCII letters are uppercased, so prefix and extension checks match only ASCII case
// variants.
char16_t Upper(char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - 32 : unit; }

Text UpperCase(TextView text) {
  Text upper(text);
  for (char16_t& unit : upper) unit = Upper(unit);
  return upper;
}

int HexDigit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (Upper(unit) >= u'A' && Upper(unit) <= u'F') return Upper(unit) - u'A' + 10;
  return -1;
}

// %XX escapes as UTF-8 bytes; everything else kept.
Text DecodePercentEscapes(TextView text) {
  Text result;
  std::string pending;
  const auto flush = [&] {
    if (!pending.empty()) result += Utf8ToText(pending);
    pending.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      // Escaped bytes are collected and decoded together, so a UTF-8 character split over several
      // escapes comes out as one character.
      pending += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
      continue;
    }
    flush();
    result += text[i];
  }
  flush();
  return result;
}

Text WithoutFilePrefix(TextView address) {
  for (const TextView prefix : {TextView(u"FILE:///"), TextView(u"FILE://"), TextView(u"FILE:")}) {
    if (UpperCase(address.substr(0, prefix.size())) == prefix) return Text(address.substr(prefix.size()));
  }
  return Text(address);
}

Text BackslashPath(TextView path) {
  Text result(path);
  // A path is rewritten only if it contains a forward slash. In that case "|" also becomes ":", so
  // "C|/dir/a.htm" becomes "C:\dir\a.htm".
  if (result.find(u'/') != Text::npos) {
    for (char16_t& unit : result) {
      if (unit == u'|') unit = u':';
      else if (unit == u'/') unit = u'\\';
    }
  }
  return result;
}

}  // namespace

HtmlLinkAction ClassifyHtmlLink(TextView address) {
  const Text upper = UpperCase(address);
  const bool local = address.find(u':', 2) == TextView::npos || upper.find(u"FILE:") != Text::npos;
  if (local) {
    // An empty address or a jump within the current page returns a default-constructed action.
    if (address.empty() || address[0] == u'#') return {};
    const Text path = WithoutFilePrefix(address);
    // Parameters start at the first space, or else at the first "?". For example, "setup.exe
    // /quiet" gives the file "setup.exe" and the parameters "/quiet", and only the file part is
    // decoded.
    size_t cut = path.find(u' ');
    if (cut == Text::npos) cut = path.find(u'?');
    HtmlLinkAction action;
    action.file = BackslashPath(DecodePercentEscapes(path.substr(0, cut)));
    if (cut != Text::npos) action.parameters = path.substr(cut + 1);
    // A "#part" of a local page names a place in it; the page is what opens.
    const Text name = UpperCase(action.file.substr(0, action.file.find(u'#')));
    const auto endsWith = [&name](TextView extension) { return name.ends_with(extension); };
    if (endsWith(u".WAV")) action.kind = HtmlLinkKind::PlaySound;
    else if (endsWith(u".EXE")) action.kind = HtmlLinkKind::RunProgram;
    else if (endsWith(u".HTM") || endsWith(u".HTML")) {
      action.kind = HtmlLinkKind::OpenInViewer;
      action.file = action.file.substr(0, action.file.find(u'#'));
    } else {
      // Any other local file gives a default-constructed action.
      return {};
    }
    return action;
  }
  if (upper.find(u"MAILTO:") != Text::npos || upper.find(u"HTTP:") != Text::npos ||
      upper.find(u"HTTPS:") != Text::npos) {
    // The whole original address is passed on, undecoded.
    return {HtmlLinkKind::ShellOpen, Text(address), {}};
  }
  return {};
}

Text RefreshTargetPath(TextView target) {
  return BackslashPath(DecodePercentEscapes(WithoutFilePrefix(target)));
}

Text ResolveAgainst(TextView folder, TextView path) {
  // Drive-letter paths and paths starting with two backslashes are returned unchanged. Any other
  // path gets exactly one backslash between folder and path, so "C:\dir" and "\a.htm" give
  // "C:\dir\a.htm".
  const bool absolute = (path.size() >= 2 && path[1] == u':') || path.starts_with(u"\\\\");
  if (absolute) return Text(path);
  Text result(folder);
  if (!result.empty() && result.back() != u'\\') result += u'\\';
  return result + Text(path.starts_with(u"\\") ? path.substr(1) : path);
}

}  // namespace quorvex
