/*
 * Turns a page's HTML into RTF in one left-to-right pass, without building a tree. Comments are
 * dropped, and each tag changes either the writer's state or the scanner's flags. Each run of text
 * between tags is entity-decoded, has its white space collapsed unless it is inside pre, and is
 * written out. RtfWriter owns the output string, counts the characters the rich edit will show and
 * tracks open groups, so link spans are recorded in those counts as the link is written. The page
 * title, the first refresh that parses and the link spans are gathered alongside the RTF.
 */
#include "wizard/html_rendering.h"

#include <cstdint>
#include <string_view>

namespace quorvex {
namespace {

struct Entity {
  std::u16string_view name;
  char16_t character;
};

// Only these twelve names are known, and they are matched case-sensitively; any other name leaves
// the '&' and the rest of the reference as written.
constexpr Entity kEntities[] = {{u"amp", u'&'},    {u"lt", u'<'},     {u"gt", u'>'},    {u"quot", u'"'},
                                {u"apos", u'\''},  {u"nbsp", u'\u00A0'}, {u"copy", u'\u00A9'}, {u"reg", u'\u00AE'},
                                {u"trade", u'\u2122'}, {u"mdash", u'\u2014'}, {u"ndash", u'\u2013'}, {u"hellip", u'\u2026'}};

class RtfWriter {
 public:
  // The header sets Tahoma as font 0 and a colour table whose first entry is empty (the default
  // colour) and whose second is 0/0/238, the blue that \cf1 selects for links; \fs18 is 9 points,
  // as RTF sizes are in half-points.
  RtfWriter() { out_ = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue238;}\\f0\\fs18 "; }

  void Write(TextView text) {
    for (const char16_t unit : text) {
      if (unit == u'\\' || unit == u'{' || unit == u'}') {
        out_ += '\\';
        out_ += static_cast<char>(unit);
      } else if (unit < 0x80) {
        out_ += static_cast<char>(unit);
      } else {
        out_ += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
      }
    }
    // Counts the input units, not the escaped bytes, so Shown() matches the rich edit's character
    // positions; an escaped brace still counts as one.
    shown_ += static_cast<long>(text.size());
    // An empty write leaves the line-start state as it was.
    atLineStart_ = text.empty() ? atLineStart_ : false;
  }
  void Control(std::string_view word) { out_ += word; }
  // Groups (a heading, a link) close only when open, and every group still
  // open closes at the end, whatever tags the page forgot or repeated.
  void OpenGroup(std::string_view words) {
    out_ += "{";
    out_ += words;
    ++depth_;
  }
  bool CloseGroup() {
    if (depth_ == 0) return false;
    out_ += "}";
    --depth_;
    return true;
  }
  void Paragraph() {
    // Writes at most one \par between runs of text, so consecutive block tags such as </p><p> do
    // not stack empty lines; each \par counts as one shown character.
    if (!atLineStart_) {
      out_ += "\\par ";
      ++shown_;
    }
    atLineStart_ = true;
  }
  void LineBreak() {
    // Unlike Paragraph, a line break is written even at line start, so consecutive <br> tags each
    // add a line.
    out_ += "\\line ";
    ++shown_;
    atLineStart_ = true;
  }
  std::string Finish() {
    // Closes every group still open before the final brace, which matches the one opened in the
    // constructor's header.
    while (CloseGroup()) {
    }
    return out_ + "}";
  }
  bool AtLineStart() const { return atLineStart_; }
  // How many characters the control shows so far.
  long Shown() const { return shown_; }

 private:
  std::string out_;
  long shown_ = 0;
  bool atLineStart_ = true;
  int depth_ = 0;
};

// Only A-Z are lowered; every other unit passes unchanged.
char16_t Lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit + 32 : unit; }

// Only name is lowered, so wanted must already be lower-case: "TITLE" matches u"title" but never
// u"Title".
bool NameIs(TextView name, TextView wanted) {
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (Lower(name[i]) != wanted[i]) return false;
  }
  return true;
}

// The value of attribute (lower-case name) inside a tag's text, or "".
Text Attribute(TextView tag, TextView attribute) {
  // Tries every position for the name followed by optional spaces and '=', and takes the first
  // such match; a match without '=' keeps the scan going.
  for (size_t at = 0; at + attribute.size() < tag.size(); ++at) {
    if (!NameIs(tag.substr(at, attribute.size()), attribute)) continue;
    size_t pos = at + attribute.size();
    while (pos < tag.size() && tag[pos] == u' ') ++pos;
    if (pos >= tag.size() || tag[pos] != u'=') continue;
    ++pos;
    while (pos < tag.size() && tag[pos] == u' ') ++pos;
    // A quoted value runs to the same quote, or to the tag's end when the quote is unclosed; an
    // unquoted value stops at the first space or '>'.
    if (pos < tag.size() && (tag[pos] == u'"' || tag[pos] == u'\'')) {
      const char16_t quote = tag[pos];
      const size_t end = tag.find(quote, pos + 1);
      return Text(tag.substr(pos + 1, end == TextView::npos ? TextView::npos : end - pos - 1));
    }
    const size_t end = tag.find_first_of(u" >", pos);
    return Text(tag.substr(pos, end == TextView::npos ? TextView::npos : end - pos));
  }
  return {};
}

Text DecodeEntities(TextView text) {
  Text result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      result += text[i];
      continue;
    }
    const size_t end = text.find(u';', i);
    // The ';' must lie within ten units of the '&', so names of at most nine units are tried;
    // otherwise the '&' is kept and scanning resumes right after it.
    if (end == TextView::npos || end - i > 10) {
      result += text[i];
      continue;
    }
    const TextView name = text.substr(i + 1, end - i - 1);
    char32_t code = 0;
    if (!name.empty() && name[0] == u'#') {
      const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
      for (size_t k = hex ? 2 : 1; k < name.size(); ++k) {
        const char16_t d = name[k];
        // A numeric reference is read in decimal or hex: "&#65;" and "&#x41;" both give 'A'. Any
        // other unit makes the digit -1 and the code 0.
        const int digit = d >= u'0' && d <= u'9' ? d - u'0' : hex && Lower(d) >= u'a' && Lower(d) <= u'f' ? Lower(d) - u'a' + 10 : -1;
        if (digit < 0 || code > 0x10FFFF) { code = 0; break; }
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
      }
    } else {
      for (const Entity& entity : kEntities) {
        if (entity.name == name) code = entity.character;
      }
    }
    // A zero code, a code above U+10FFFF and a surrogate value are all left undecoded: the '&' is
    // kept and the rest of the reference follows as plain text.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
      result += text[i];
      continue;
    }
    // Above U+FFFF a surrogate pair is written: U+1F600 gives 0xD800+0x3D = 0xD83D, then
    // 0xDC00+0x200 = 0xDE00.
    if (code >= 0x10000) {
      result += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      result += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      result += static_cast<char16_t>(code);
    }
    // Jumps to the ';' so the loop continues after the whole reference.
    i = end;
  }
  return result;
}

// "5; url=next.htm" (the address may be quoted); nothing without an address.
std::optional<HtmlMetaRefresh> ParseRefresh(TextView content) {
  HtmlMetaRefresh refresh;
  size_t i = 0;
  while (i < content.size() && content[i] == u' ') ++i;
  bool digits = false;
  while (i < content.size() && content[i] >= u'0' && content[i] <= u'9') {
    // Once the delay reaches 100000 it stops growing, so "9999999" gives 999999 instead of
    // overflowing int.
    if (refresh.delaySeconds < 100000) refresh.delaySeconds = refresh.delaySeconds * 10 + (content[i] - u'0');
    digits = true;
    ++i;
  }
  if (!digits) return std::nullopt;
  // Looks for "url" in any case after the digits, with at least one unit following it; a "url" not
  // followed by '=' is passed over. For example, "0;URL='a b.htm' " gives delay 0 and target "a
  // b.htm".
  for (size_t at = i; at + 4 <= content.size(); ++at) {
    if (!NameIs(content.substr(at, 3), u"url")) continue;
    size_t pos = at + 3;
    while (pos < content.size() && content[pos] == u' ') ++pos;
    if (pos >= content.size() || content[pos] != u'=') continue;
    ++pos;
    while (pos < content.size() && content[pos] == u' ') ++pos;
    TextView target = content.substr(pos);
    if (!target.empty() && (target[0] == u'\'' || target[0] == u'"')) {
      const size_t close = target.find(target[0], 1);
      target = target.substr(1, close == TextView::npos ? TextView::npos : close - 1);
    }
    while (!target.empty() && target.back() == u' ') target.remove_suffix(1);
    // An empty address gives no refresh at all, whatever the delay.
    if (target.empty()) return std::nullopt;
    refresh.target = DecodeEntities(target);
    return refresh;
  }
  return std::nullopt;
}

}  // namespace

std::string RenderHtmlAsRtf(TextView html) { return RenderHtml(html).rtf; }

// Flags carry state between tags: skipping and inTitle for script, style and title; preformatted
// for pre; inHeading so that one heading group is open at a time; pendingLink and linkStart for
// the link being written.
RenderedHtml RenderHtml(TextView html) {
  RenderedHtml rendered;
  RtfWriter rtf;
  long linkStart = 0;
  bool inTitle = false;
  Text pendingLink;
  bool skipping = false;  // inside <script>, <style> or <head>'s <title>
  bool preformatted = false;
  bool inHeading = false;
  size_t i = 0;
  while (i < html.size()) {
    if (html.substr(i, 4) == u"<!--") {
      const size_t end = html.find(u"-->", i + 4);
      // An unclosed comment hides the rest of the page.
      i = end == TextView::npos ? html.size() : end + 3;
      continue;
    }
    if (html[i] == u'<') {
      const size_t end = html.find(u'>', i);
      // A '<' without a closing '>' ends rendering, so none of the text after it is shown.
      if (end == TextView::npos) break;
      const TextView tag = html.substr(i + 1, end - i - 1);
      i = end + 1;
      const bool closing = !tag.empty() && tag[0] == u'/';
      const TextView body = closing ? tag.substr(1) : tag;
      // The tag name ends at white space or '/', so "br/" and "br /" both count as br.
      const size_t nameEnd = body.find_first_of(u" \t\r\n/");
      const TextView name = body.substr(0, nameEnd);
      if (NameIs(name, u"script") || NameIs(name, u"style") || NameIs(name, u"title")) {
        // These flags do not nest: any closing tag of the three ends skipping.
        skipping = !closing;
        inTitle = NameIs(name, u"title") && !closing;
      } else if (NameIs(name, u"meta") && !closing) {
        // Once a refresh has parsed, later refresh tags are ignored; one that did not parse leaves
        // room for the next.
        if (NameIs(Attribute(body, u"http-equiv"), u"refresh") && !rendered.refresh) {
          rendered.refresh = ParseRefresh(Attribute(body, u"content"));
        }
      } else if (name.size() == 2 && Lower(name[0]) == u'h' && name[1] >= u'1' && name[1] <= u'6') {
        // Every heading tag ends the current paragraph. A heading opened inside another opens no
        // second group, and a closing heading with none open only breaks the paragraph.
        rtf.Paragraph();
        if (!closing && !inHeading) {
          static constexpr const char* kSizes[] = {"\\b \\fs36 ", "\\b \\fs30 ", "\\b \\fs26 ", "\\b \\fs22 ", "\\b \\fs20 ", "\\b \\fs18 "};
          // name[1] is '1' to '6', so the index is 0 to 5: h1 is bold at 18 points and h6 bold at
          // 9 points.
          rtf.OpenGroup(kSizes[name[1] - u'1']);
          inHeading = true;
        } else if (closing && inHeading) {
          rtf.CloseGroup();
          inHeading = false;
          rtf.Paragraph();
        }
      } else if (NameIs(name, u"p") || NameIs(name, u"div") || NameIs(name, u"ul") || NameIs(name, u"ol") ||
                 NameIs(name, u"table") || NameIs(name, u"tr")) {
        rtf.Paragraph();
      } else if (NameIs(name, u"pre")) {
        rtf.Paragraph();
        // Both the opening and the closing pre tag break the paragraph.
        preformatted = !closing;
      } else if (NameIs(name, u"br")) {
        rtf.LineBreak();
      } else if (NameIs(name, u"li") && !closing) {
        rtf.Paragraph();
        rtf.Write(u"\u2022 ");
      } else if (NameIs(name, u"b") || NameIs(name, u"strong")) {
        // Bold and italic are inline toggles rather than groups, so Finish does not end them.
        rtf.Control(closing ? "\\b0 " : "\\b ");
      } else if (NameIs(name, u"i") || NameIs(name, u"em")) {
        rtf.Control(closing ? "\\i0 " : "\\i ");
      } else if (NameIs(name, u"a")) {
        // A link inside an open link is ignored. An a tag without href opens no group, and its
        // closing tag does nothing.
        if (!closing && pendingLink.empty()) {
          pendingLink = Attribute(body, u"href");
          if (!pendingLink.empty()) rtf.OpenGroup("\\ul\\cf1 ");
          // linkStart is taken after the group opens, because the group's control words add no
          // shown characters.
          linkStart = rtf.Shown();
        } else if (closing && !pendingLink.empty()) {
          rtf.CloseGroup();
          // A span is recorded only when the link showed text, for example 10 to 14 for "Next".
          // The address written after it lies outside the span and outside the underlined group.
          if (rtf.Shown() > linkStart) rendered.links.push_back({linkStart, rtf.Shown(), DecodeEntities(pendingLink)});
          rtf.Write(u" (" + DecodeEntities(pendingLink) + u")");
          pendingLink.clear();
        }
      }
      continue;
    }
    const size_t next = html.find(u'<', i);
    const TextView run = html.substr(i, next == TextView::npos ? TextView::npos : next - i);
    i = next == TextView::npos ? html.size() : next;
    if (skipping) {
      // Title text is gathered with only its entities decoded; text inside script or style is
      // dropped.
      if (inTitle) rendered.title += DecodeEntities(run);
      continue;
    }
    Text text = DecodeEntities(run);
    if (preformatted) {
      size_t start = 0;
      // k runs up to text.size() inclusive so that a last line without a newline is written too:
      // "a\r\nb" gives a, a line break, then b.
      for (size_t k = 0; k <= text.size(); ++k) {
        if (k == text.size() || text[k] == u'\n') {
          Text line = text.substr(start, k - start);
          if (!line.empty() && line.back() == u'\r') line.pop_back();
          rtf.Write(line);
          if (k < text.size()) rtf.LineBreak();
          start = k + 1;
        }
      }
      continue;
    }
    // White space collapses, as a browser shows it.
    Text collapsed;
    for (const char16_t unit : text) {
      const bool space = unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
      if (space) {
        // A run of white space becomes one space. At the start of the text it is kept only when
        // the writer is mid-line, so "  Hello \n world" at line start becomes "Hello world".
        if (!collapsed.empty() && collapsed.back() != u' ') collapsed += u' ';
        else if (collapsed.empty() && !rtf.AtLineStart()) collapsed += u' ';
      } else {
        collapsed += unit;
      }
    }
    // Text made only of spaces is dropped at line start, so indentation between block tags shows
    // nothing.
    if (collapsed.find_first_not_of(u' ') == Text::npos && rtf.AtLineStart()) continue;
    rtf.Write(collapsed);
  }
  rendered.rtf = rtf.Finish();
  return rendered;
}

}  // namespace quorvex
