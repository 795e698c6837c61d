// Links of a page's HTML: where each sits in the shown text, what a click
// on it does, and where a meta refresh leads.
#include <gtest/gtest.h>

#include "wizard/html_links.h"
#include "wizard/html_rendering.h"

namespace quorvex {
namespace {

// Each case pairs an address with the kind, file and parameters it must give. An empty initializer
// expects a default-constructed action, and the pdf, the bare fragment, the empty address, ftp and
// javascript get that.
TEST(HtmlLinks, EachAddressGetsItsAction) {
  using K = HtmlLinkKind;
  const struct {
    const char16_t* address;
    HtmlLinkAction expected;
  } cases[] = {
      {u"chime.wav", {K::PlaySound, u"chime.wav", u""}},
      {u"C:\\Media\\Chime.WAV", {K::PlaySound, u"C:\\Media\\Chime.WAV", u""}},
      {u"tools/setup.exe /quiet /log", {K::RunProgram, u"tools\\setup.exe", u"/quiet /log"}},
      {u"setup.exe?mode=repair", {K::RunProgram, u"setup.exe", u"mode=repair"}},
      {u"file:///C:/Program%20Files/Demo/run.exe", {K::RunProgram, u"C:\\Program Files\\Demo\\run.exe", u""}},
      {u"FILE://C|/docs/guide.htm", {K::OpenInViewer, u"C:\\docs\\guide.htm", u""}},
      {u"page2.html#install", {K::OpenInViewer, u"page2.html", u""}},
      {u"notes.pdf", {}},
      {u"#top", {}},
      {u"", {}},
      {u"http://example.com/a?b=c", {K::ShellOpen, u"http://example.com/a?b=c", u""}},
      {u"https://example.com/", {K::ShellOpen, u"https://example.com/", u""}},
      {u"MailTo:help@example.com", {K::ShellOpen, u"MailTo:help@example.com", u""}},
      {u"ftp://example.com/x", {}},
      {u"javascript:void(0)", {}},
  };
  // By these cases, the first space or a '?' splits the file from its parameters and the '?' is
  // dropped. Forward slashes become backslashes, and file URLs are percent-decoded with "C|" read
  // as "C:". A '#' fragment is cut off, and schemes match in any case.
  for (const auto& c : cases) {
    const HtmlLinkAction action = ClassifyHtmlLink(c.address);
    // The kind is cast to int so a failing comparison prints a number, and each failure is
    // labelled with its address.
    EXPECT_EQ(static_cast<int>(action.kind), static_cast<int>(c.expected.kind)) << TextToUtf8(c.address);
    EXPECT_EQ(action.file, c.expected.file) << TextToUtf8(c.address);
    EXPECT_EQ(action.parameters, c.expected.parameters) << TextToUtf8(c.address);
  }
}

TEST(HtmlLinks, RefreshTargetsBecomePathsUnderTheirPage) {
  // Every target goes under the page folder C:\Support\. A relative target has its slashes turned
  // to backslashes and its escapes decoded, "%C3%A9" as UTF-8 into the one character é. A
  // malformed escape such as %zz stays as written. A file URL with a drive, or a UNC path, stands
  // on its own.
  const struct {
    const char16_t* target;
    const char16_t* path;
  } cases[] = {
      {u"next.htm", u"C:\\Support\\next.htm"},
      {u"sub/page%202.htm", u"C:\\Support\\sub\\page 2.htm"},
      {u"file:///C|/Other/end.htm", u"C:\\Other\\end.htm"},
      {u"file://caf%C3%A9.htm", u"C:\\Support\\caf\u00e9.htm"},
      {u"bad%zz.htm", u"C:\\Support\\bad%zz.htm"},
      {u"\\\\server\\share\\p.htm", u"\\\\server\\share\\p.htm"},
  };
  for (const auto& c : cases) {
    // RefreshTargetPath turns the target into a path first; ResolveAgainst then places a relative
    // result under the folder.
    EXPECT_EQ(ResolveAgainst(u"C:\\Support\\", RefreshTargetPath(c.target)), c.path) << TextToUtf8(c.target);
  }
}

TEST(HtmlLinks, RenderingKeepsWhereLinksAreTheTitleAndTheRefresh) {
  // Each case gives the HTML, its link spans as start, end and address in the rendered text, the
  // title, and the meta refresh. A meta in the head gives a title and a refresh but no link.
  // Content "5" without a URL gives no refresh, an empty anchor gives no span, and a refresh URL
  // stays percent-encoded.
  const struct {
    const char16_t* html;
    std::vector<HtmlLinkSpan> links;
    const char16_t* title;
    std::optional<HtmlMetaRefresh> refresh;
  } cases[] = {
      // "Visit " is 6 characters; the address shown after the link is not part of it.
      {u"<p>Visit <a href=\"http://a/\">our site</a> or <a href='b.htm'>this</a></p>",
       {{6, 14, u"http://a/"}, {30, 34, u"b.htm"}}, u"", std::nullopt},
      // A heading's paragraph mark and a line break each count one character; é counts one.
      {u"<h1>T\u00e9</h1>x<br><a href=\"c.wav\">play &amp; go</a>", {{5, 14, u"c.wav"}}, u"", std::nullopt},
      {u"<html><head><title>Step &amp; two</title><meta http-equiv=\"Refresh\" content=\"3; URL='next.htm'\"></head>"
       u"<body>Wait</body></html>",
       {}, u"Step & two", HtmlMetaRefresh{3, u"next.htm"}},
      {u"<meta http-equiv=refresh content=\"5\"><a href=\"x\"></a>", {}, u"", std::nullopt},
      {u"<meta http-equiv=\"refresh\" content=\"0;url=a%20b.htm\">", {}, u"", HtmlMetaRefresh{0, u"a%20b.htm"}},
  };
  for (const auto& c : cases) {
    const RenderedHtml rendered = RenderHtml(c.html);
    EXPECT_EQ(rendered.links, c.links) << TextToUtf8(c.html);
    EXPECT_EQ(rendered.title, c.title) << TextToUtf8(c.html);
    EXPECT_EQ(rendered.refresh, c.refresh) << TextToUtf8(c.html);
  }
}

}  // namespace
}  // namespace quorvex
