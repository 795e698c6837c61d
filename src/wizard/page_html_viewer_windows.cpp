/*
 * Shows HTML in a rich edit viewer and acts on clicks in it. A file is read and decoded by
 * DecodeTextFile, then rendered to RTF with link spans by RenderHtml. ShowHtmlDocument loads that
 * RTF, marks the link spans and records the document, folder and links on the PageControl. It also
 * arms a one-shot meta refresh timer. FollowHtmlLink maps an EN_LINK click back to a recorded span
 * and then plays a sound, runs a program, hands the address to the shell or opens another page in
 * the same viewer, depending on the link's kind. The timer callback finds its viewer through a
 * window property that ShowHtmlDocument sets.
 */
#include "wizard/page_html_viewer_windows.h"

#include <mmsystem.h>
#include <shellapi.h>

#include "engine/execution_log.h"
#include "platform/wide_text.h"
#include "wizard/html_links.h"
#include "wizard/page_lists_windows.h"
#include "wizard/page_pictures_windows.h"

namespace quorvex {
namespace {

// Lets the timer callback, which only receives the window, find the PageControl that
// ShowHtmlDocument stored.
constexpr wchar_t kViewerProperty[] = L"QuorvexHtmlViewer";
// One id per viewer window, so arming a refresh or showing a new document always replaces a
// pending one.
constexpr UINT_PTR kMetaRefreshTimer = 0x5154;

// Keeps the trailing backslash, e.g. "C:\Pages\a.htm" gives "C:\Pages\"; a path without a
// backslash gives an empty folder.
Text FolderOf(TextView path) {
  const size_t slash = path.find_last_of(u'\\');
  return slash == TextView::npos ? Text() : Text(path.substr(0, slash + 1));
}

Text FullPath(TextView path) {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(WideCopy(path).c_str(), static_cast<DWORD>(std::size(buffer)), buffer, nullptr);
  // On failure, or when the result would not fit (the return is then the size needed), the path
  // comes back unchanged.
  return length == 0 || length >= std::size(buffer) ? Text(path) : FromWide(buffer);
}

void LogLinkFailure(const PageControl& viewer, TextView address, TextView what) {
  ExecutionLog().WriteLogLine(u"The link " + Text(address) + u" of " + viewer.name + u" " + Text(what) +
                              u" (error " + IntToText(GetLastError()) + u")");
}

// The page a meta refresh named replaces the one that asked for it, unless
// the user has moved the viewer elsewhere meanwhile.
void CALLBACK MetaRefreshTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  // Win32 timers repeat; killing it first makes the refresh fire only once.
  KillTimer(window, id);
  auto* viewer = static_cast<PageControl*>(GetPropW(window, kViewerProperty));
  // A changed htmlDocument means the viewer showed another page after the refresh was armed, so
  // this refresh is dropped.
  if (viewer == nullptr || viewer->htmlRefreshTarget.empty() || viewer->htmlDocument != viewer->htmlRefreshedFrom) return;
  const Text target = viewer->htmlRefreshTarget;
  // Cleared before showing the target, because ShowHtmlDocument may arm a new refresh for the
  // target page, which must survive.
  viewer->htmlRefreshTarget.clear();
  std::optional<std::string> bytes = ReadPageFile(target);
  if (!bytes) return;
  const Text html = DecodeTextFile(*bytes);
  ShowHtmlDocument(*viewer, html, target, FolderOf(target));
  // The target is rendered again only for its title; an empty title leaves the root window's
  // caption as it was.
  const Text title = RenderHtml(html).title;
  if (!title.empty()) SetWindowTextW(GetAncestor(window, GA_ROOT), Wide(title));
}

// The sound library is loaded on the first sound, so runs without one do
// not load it.
bool PlaySoundFile(const Text& file) {
  using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
  // Initialized once; if winmm.dll or PlaySoundW is missing, play stays null and every call
  // returns false.
  static const auto play = [] {
    const HMODULE library = LoadLibraryW(L"winmm.dll");
    return library ? reinterpret_cast<PlaySoundFunction>(reinterpret_cast<void*>(GetProcAddress(library, "PlaySoundW"))) : nullptr;
  }();
  // SND_ASYNC returns at once; SND_NODEFAULT keeps the system default sound from playing when the
  // file fails.
  return play != nullptr && play(Wide(file), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace

Text DecodeTextFile(const std::string& bytes) {
  // An FF FE mark means UTF-16 little endian; an odd last byte is dropped by the division.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return Text(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  }
  std::string_view body(bytes);
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  // The strict conversion returns 0 for invalid UTF-8 and also for empty input, so empty input is
  // sent here directly; plain ASCII counts as UTF-8.
  if (body.empty() ||
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, body.data(), static_cast<int>(body.size()), nullptr, 0) > 0) {
    return Utf8ToText(body);
  }
  // Fallback to the ANSI code page, sized in one pass and converted in a second.
  const int length = MultiByteToWideChar(CP_ACP, 0, body.data(), static_cast<int>(body.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, body.data(), static_cast<int>(body.size()), wide.data(), length);
  return FromWide(wide);
}

void ShowHtmlDocument(PageControl& viewer, TextView html, TextView path, TextView folder) {
  const RenderedHtml rendered = RenderHtml(html);
  SETTEXTEX settings{ST_DEFAULT, CP_ACP};
  SendMessageW(viewer.window, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&settings), reinterpret_cast<LPARAM>(rendered.rtf.c_str()));
  // Link texts carry the link effect, so the control reports clicks on them.
  CHARFORMAT2W link{};
  link.cbSize = sizeof(link);
  link.dwMask = CFM_LINK;
  link.dwEffects = CFE_LINK;
  for (const HtmlLinkSpan& span : rendered.links) {
    CHARRANGE range{span.start, span.end};
    SendMessageW(viewer.window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SendMessageW(viewer.window, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&link));
  }
  // Collapses the selection left on the last link and puts the caret at the top.
  CHARRANGE start{0, 0};
  SendMessageW(viewer.window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
  // Without ENM_LINK the control sends no EN_LINK notifications, so no link could be followed.
  SendMessageW(viewer.window, EM_SETEVENTMASK, 0, ENM_LINK);
  SetPropW(viewer.window, kViewerProperty, &viewer);
  viewer.htmlDocument = Text(path);
  viewer.htmlFolder = Text(folder);
  viewer.htmlLinks = rendered.links;
  // Cancels any refresh armed by the previous document, whether or not this one has its own.
  KillTimer(viewer.window, kMetaRefreshTimer);
  if (rendered.refresh) {
    const Text target = ResolveAgainst(folder, RefreshTargetPath(rendered.refresh->target));
    // A refresh whose target file is missing is ignored.
    if (PageFileExists(target)) {
      viewer.htmlRefreshedFrom = viewer.htmlDocument;
      viewer.htmlRefreshTarget = target;
      // The delay is in seconds and SetTimer takes milliseconds, so a delay of 5 gives 5000.
      SetTimer(viewer.window, kMetaRefreshTimer, static_cast<UINT>(rendered.refresh->delaySeconds) * 1000u, MetaRefreshTimer);
    }
  }
}

bool ShowHtmlFile(PageControl& viewer, TextView path) {
  const std::optional<std::string> bytes = ReadPageFile(path);
  if (!bytes) return false;
  const Text full = FullPath(path);
  ShowHtmlDocument(viewer, DecodeTextFile(*bytes), full, FolderOf(full));
  return true;
}

bool FollowHtmlLink(PageControl& viewer, const ENLINK& link) {
  // EN_LINK also reports moves and button downs; acting on button up follows a link once per
  // click.
  if (link.msg != WM_LBUTTONUP) return false;
  const HtmlLinkSpan* clicked = nullptr;
  for (const HtmlLinkSpan& span : viewer.htmlLinks) {
    // The span [start, end) overlaps the clicked range when it starts before the range ends and
    // ends after it starts; if several overlap, the last one wins.
    if (link.chrg.cpMin < span.end && link.chrg.cpMax > span.start) clicked = &span;
  }
  if (clicked == nullptr) return false;
  const Text address = clicked->address;
  const HtmlLinkAction action = ClassifyHtmlLink(address);
  const HWND owner = GetAncestor(viewer.window, GA_ROOT);
  // Shell-open addresses are passed as written; every other kind names a file relative to the
  // current page's folder, made absolute.
  const Text file = action.kind == HtmlLinkKind::ShellOpen ? action.file : FullPath(ResolveAgainst(viewer.htmlFolder, action.file));
  switch (action.kind) {
    case HtmlLinkKind::PlaySound:
      if (!PlaySoundFile(file)) LogLinkFailure(viewer, address, u"could not be played");
      return true;
    // The program starts in its own folder; a ShellExecuteW result of 32 or less means failure.
    case HtmlLinkKind::RunProgram:
      // The text after the program goes to it as its parameters.
      if (reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", Wide(file), action.parameters.empty() ? nullptr : WideCopy(action.parameters).c_str(),
                                                  Wide(FolderOf(file)), SW_SHOWNORMAL)) <= 32) {
        LogLinkFailure(viewer, address, u"could not be started");
      }
      return true;
    case HtmlLinkKind::ShellOpen:
      if (reinterpret_cast<INT_PTR>(ShellExecuteW(owner, nullptr, Wide(file), nullptr, nullptr, SW_SHOWNORMAL)) <= 32) {
        LogLinkFailure(viewer, address, u"could not be opened");
      }
      return true;
    case HtmlLinkKind::OpenInViewer:
      if (!ShowHtmlFile(viewer, file)) LogLinkFailure(viewer, address, u"names a page that cannot be read");
      return true;
    // Only ignored links and clicks off a link return false; a failed action is logged and still
    // counts as followed.
    case HtmlLinkKind::Ignore:
      return false;
  }
  return false;
}

}  // namespace quorvex
