// Binding a page to the script's variables each time it is about to be
// shown: texts re-expanded from their design templates (translated when a
// language is active), values taken from the bound variables, the roles of
// the Tag values, then the rules.
#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include "components/component_model.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "platform/wide_text.h"
#include "wizard/charset_override.h"
#include "wizard/component_views_windows.h"
#include "wizard/page_animation_windows.h"
#include "wizard/page_captions_windows.h"
#include "wizard/page_html_viewer_windows.h"
#include "wizard/page_lists_windows.h"
#include "wizard/page_mask_edit_windows.h"
#include "wizard/page_memo_scroll_windows.h"
#include "wizard/page_pictures_windows.h"
#include "wizard/page_tree_items_windows.h"
#include "wizard/page_windows.h"
#include "wizard/pool_template_windows.h"
#include "wizard/target_folder.h"

namespace quorvex {
namespace {

// Appended to the window caption unless ZARPLOGO is TRUE; in that case it is removed if the
// expanded caption already carries it.
constexpr TextView kCaptionSuffix = u" - Quorvex Wizard";

// A variable's value when it exists, nothing otherwise.
std::optional<Text> BoundValue(const PageControl& control) {
  // Hint names the bound variable, so a control without one binds to nothing. A variable that
  // expands to kNotExistingMarker also gives no value.
  if (control.hint.empty()) return std::nullopt;
  const Text value = GetExpandedVariable(control.hint);
  if (value == kNotExistingMarker) return std::nullopt;
  return value;
}

// Turns each doubled backslash into a single one, e.g. C:\\Temp becomes C:\Temp; used on values
// taken from variables.
Text CollapseBackslashes(TextView text) { return ReplaceAll(text, u"\\\\", u"\\"); }

void SetRichText(HWND window, const std::string& rtf) {
  SETTEXTEX settings{ST_DEFAULT, CP_ACP};
  SendMessageW(window, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&settings), reinterpret_cast<LPARAM>(rtf.c_str()));
}

}  // namespace

// Holds the settings Bind computes once (language, charset override, start folder) and applies
// them to each control in turn. RefreshPageCaptions builds one with only the language.
struct PageBinder {
  TPoolTemplate& page;
  Text language;
  std::optional<int> charset;
  Text startFolder;

  // The template cycle: the recorded design text, translated when a
  // language is active.
  Text TemplateText(const PageControl& c, TextView design) {
    // The recorded template is fetched first. With no language, or no translation for this file
    // and control, it is what gets returned.
    const Text& recorded = page.context_.templates.Template(page.fileName_, c.name, design);
    if (!language.empty()) {
      if (const Text* translated = page.context_.translations.Find(page.fileName_, c.name)) return *translated;
    }
    return recorded;
  }

  std::vector<Text> ExpandedItems(const PageControl& c) {
    std::vector<Text> items;
    // Items are joined so the template cycle and expansion treat them as one text, then split
    // again. Lines that end up empty are dropped.
    for (const Text& line : SplitItemLines(ExpandVariables(TemplateText(c, JoinItemLines(c.designItems))))) {
      if (!line.empty()) items.push_back(line);
    }
    return items;
  }

  // Tag 1 looks for a readme, otherwise a license. Files are tried in order, with the .rtf pair
  // first only for a rich edit, e.g. language en gives readme.en.rtf, readme.rtf, readme.en.txt,
  // readme.txt. The first readable one wins; if none is found, a hint naming the files is shown.
  void SupportFile(PageControl& c) {
    const bool rich = c.Is(ControlKind::RichEdit);
    const Text base = c.tag == 1 ? u"readme" : u"license";
    std::vector<Text> names;
    if (rich) names = {base + u"." + language + u".rtf", base + u".rtf"};
    names.push_back(base + u"." + language + u".txt");
    names.push_back(base + u".txt");
    for (const Text& name : names) {
      const std::optional<std::string> bytes = ReadPageFile(page.context_.supportFolder + name);
      if (!bytes) continue;
      if (rich && name.ends_with(u".rtf")) {
        SetRichText(c.window, *bytes);
      } else {
        SetWindowTextW(c.window, Wide(DecodeTextFile(*bytes)));
      }
      return;
    }
    const Text message = rich ? u"Add a " + base + u"." + language + u".rtf or " + base + u".rtf, or " + base + u"." +
                                    language + u".txt or " + base + u".txt file to your project as a support file/creative to display it here."
                              : u"Add a " + base + u"." + language + u".txt or " + base +
                                    u".txt file to your project as a support file/creative to display it here.";
    SetWindowTextW(c.window, Wide(message));
  }

  void BindControl(PageControl& c) {
    // With a charset override, a control whose font charset differs gets the overridden charset
    // and a matching font, on its inner window too.
    if (charset && c.font.charset != charset) {
      c.font.charset = charset;
      SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(page.FontFor(c.font)), TRUE);
      if (c.inner) SendMessageW(c.inner, WM_SETFONT, reinterpret_cast<WPARAM>(page.FontFor(c.font)), TRUE);
    }
    const std::optional<Text> value = BoundValue(c);
    switch (c.type->kind) {
      case ControlKind::Label:
      case ControlKind::GlowLabel:
      case ControlKind::StaticText:
      case ControlKind::Button:
      case ControlKind::GroupBox:
      case ControlKind::Panel:
      case ControlKind::TabSheet:
      case ControlKind::CheckBox:
      case ControlKind::RadioButton: {
        // A class that takes no caption keeps its text, and the break also skips the check state
        // of such a check box or radio button.
        if (!c.type->takesCaption) break;
        Text text = ExpandVariables(TemplateText(c, c.designText));
        // A static text or glow label with Tag 1 shows PROGRESSTEXT instead of its template, or
        // nothing when that variable does not exist.
        if ((c.Is(ControlKind::StaticText) || c.Is(ControlKind::GlowLabel)) && c.tag == 1) {
          text = VariableExists(u"PROGRESSTEXT") ? ExpandVariables(GetVariable(u"PROGRESSTEXT")) : Text();
        }
        SetWindowTextW(c.ValueWindow(), Wide(text));
        if (c.Is(ControlKind::TabSheet) && c.parent && c.parent->Is(ControlKind::PageControl)) RenameTab(c, text);
        if ((c.Is(ControlKind::CheckBox) || c.Is(ControlKind::RadioButton)) && value) {
          SendMessageW(c.window, BM_SETCHECK, IsTrue(*value) ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        break;
      }
      case ControlKind::Edit:
      case ControlKind::MaskEdit: {
        Text text = TemplateText(c, c.designText);
        // A bound value replaces the template. Only a plain edit collapses doubled backslashes.
        if (value) text = c.Is(ControlKind::Edit) ? CollapseBackslashes(*value) : *value;
        static constexpr TextView kDefaults[] = {u"$STARTMENU$", u"$TARGETDIR$", u"$USERNAME$", u"$USERCOMPANY$"};
        // If the text is still empty, Tags 1 to 4 pick a default, e.g. Tag 2 gives $TARGETDIR$. An
        // edit expands it as a path, a mask edit as variables.
        if (text.empty() && c.tag >= 1 && c.tag <= 4) {
          text = c.Is(ControlKind::Edit) ? ExpandPath(kDefaults[c.tag - 1]) : ExpandVariables(kDefaults[c.tag - 1]);
        }
        if (c.maxLength > 0) SendMessageW(c.window, EM_LIMITTEXT, static_cast<WPARAM>(c.maxLength), 0);
        // The mask reformats the text and limits input to the mask's position count, replacing any
        // MaxLength limit set just above.
        if (!c.editMask.empty()) {
          const EditMask mask = ParseEditMask(c.editMask);
          text = MaskedText(mask, text);
          SendMessageW(c.window, EM_LIMITTEXT, mask.positions.size(), 0);
          // MaskEdit1KeyUp: past the last position of the mask, the focus moves on.
          AttachEditMask(c, [&page = page, &c] { FocusNextInTabOrder(page.controls_, c); });
        }
        SetWindowTextW(c.window, Wide(text));
        break;
      }
      case ControlKind::Memo:
      case ControlKind::RichEdit: {
        // The return value is unused: the shown text comes from the bound value or the design
        // text, never from a translation.
        page.context_.templates.Template(page.fileName_, c.name, c.designText);
        if (c.Is(ControlKind::RichEdit)) SendMessageW(c.window, EM_SETEVENTMASK, 0, ENM_CHANGE);
        // The limit is raised to at least 0x100000 characters before the support file is loaded,
        // so a large readme or license fits.
        if (c.tag == 1 || c.tag == 2) {
          if (c.maxLength < 0x100000) c.maxLength = 0x100000;
          SendMessageW(c.window, c.Is(ControlKind::Memo) ? EM_LIMITTEXT : EM_EXLIMITTEXT, 0, static_cast<LPARAM>(c.maxLength));
          SupportFile(c);
        } else {
          // Each kNewlineMarker becomes a CRLF line break.
          const Text text = value ? ReplaceAll(CollapseBackslashes(*value), kNewlineMarker, u"\r\n")
                                  : ReplaceAll(ExpandVariables(c.designText), kNewlineMarker, u"\r\n");
          SetWindowTextW(c.window, Wide(text));
        }
        // The bars are fitted before the end-of-text watch looks for a vertical one.
        if (c.Is(ControlKind::Memo)) FitMemoScrollBars(c);
        if (c.readOnly) {
          // Each page watches at most one read-only memo and one read-only rich edit for reaching
          // the end of text. The first control bound keeps the slot, and rebinding that same
          // control watches it again.
          PageControl*& watched = c.Is(ControlKind::Memo) ? page.watchedMemo_ : page.watchedRichEdit_;
          if (watched == nullptr || watched == &c) {
            watched = &c;
            page.WatchEndOfText(c);
          }
        }
        break;
      }
      case ControlKind::ListBox:
        SetListItems(c, ExpandedItems(c));
        if (value) MarkListItems(c, SplitItemLines(*value));
        break;
      case ControlKind::CheckListBox:
        if (c.tag == 1) {
          ShowComponentCheckList(c, FillCheckList(Components()));
        } else {
          SetListItems(c, ExpandedItems(c));
          if (value) MarkListItems(c, SplitItemLines(*value));
        }
        break;
      case ControlKind::TreeView:
        if (c.tag == 1) {
          // The component tree is stored on the page before being shown at the page's DPI.
          page.componentTree_ = FillTree(Components());
          ShowComponentTree(c, page.componentTree_, page.dpi_);
        } else {
          ShowDesignTreeNodes(c);
        }
        break;
      case ControlKind::ComboBox: {
        const std::vector<Text> items = ExpandedItems(c);
        SetListItems(c, items);
        // The design text preselects a match. A bound value then overrides it: a drop-down list
        // selects the first item equal to the value ignoring case, keeping the earlier selection
        // if none matches, while an editable combo shows the value as text.
        if (!c.designText.empty()) SendMessageW(c.window, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Wide(c.designText)));
        if (value) {
          if (c.dropDownList) {
            for (size_t i = 0; i < items.size(); ++i) {
              if (EqualsIgnoreCase(items[i], *value)) {
                SendMessageW(c.window, CB_SETCURSEL, i, 0);
                break;
              }
            }
          } else {
            SetWindowTextW(c.window, Wide(*value));
          }
        }
        break;
      }
      case ControlKind::FilterComboBox:
        // The catch-all entry is added only when the list is empty, so rebinding does not add it
        // twice.
        if (SendMessageW(c.window, CB_GETCOUNT, 0, 0) == 0) {
          SetListItems(c, {u"All files (*.*)"});
          SendMessageW(c.window, CB_SETCURSEL, 0, 0);
        }
        break;
      case ControlKind::TrackBar:
        SendMessageW(c.window, TBM_SETRANGEMIN, FALSE, c.minimum);
        SendMessageW(c.window, TBM_SETRANGEMAX, TRUE, c.maximum);
        // The range is set first so the position falls inside it. An integer value wins; otherwise
        // the design position is applied only while the bar still reads 0, keeping a position
        // already set.
        if (value && IsIntegerText(*value)) {
          SendMessageW(c.window, TBM_SETPOS, TRUE, static_cast<LPARAM>(std::stoll(TextToUtf8(*value))));
        } else if (SendMessageW(c.window, TBM_GETPOS, 0, 0) == 0) {
          SendMessageW(c.window, TBM_SETPOS, TRUE, c.position);
        }
        break;
      case ControlKind::ProgressBar:
      case ControlKind::Gauge: {
        SendMessageW(c.window, PBM_SETRANGE32, c.minimum, c.maximum);
        int position = c.position;
        // Tag 1 follows PROGRESS clamped to 0 to 100, e.g. 150 gives 100 and a non-integer text
        // gives 100. An empty PROGRESS leaves a progress bar at its design position.
        if (c.tag == 1 && VariableExists(u"PROGRESS")) {
          const Text progress = ExpandVariables(GetVariable(u"PROGRESS"));
          if (!progress.empty() || c.Is(ControlKind::Gauge)) {
            position = IsIntegerText(progress) ? static_cast<int>(std::clamp<int64_t>(std::stoll(TextToUtf8(progress)), 0, 100)) : 100;
          }
        }
        SendMessageW(c.window, PBM_SETPOS, position, 0);
        break;
      }
      case ControlKind::UpDown:
        SendMessageW(c.window, UDM_SETRANGE32, c.minimum, c.maximum);
        if (PageControl* buddy = page.FindControl(c.associate)) SendMessageW(c.window, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->window), 0);
        SendMessageW(c.window, UDM_SETPOS32, 0, c.position);
        break;
      case ControlKind::Image: {
        // An image named X reloads from the path that $X$ expands to, when that differs from $X$
        // itself and the file exists. A new bitmap frees the old one, and a failed decode keeps
        // the current picture.
        const Text file = ExpandPath(u"$" + c.name + u"$");
        if (file != u"$" + c.name + u"$" && PageFileExists(file)) {
          if (const std::optional<std::string> bytes = ReadPageFile(file)) {
            const DecodedPicture picture = DecodePicture(*bytes);
            if (picture.bitmap) {
              if (c.picture) DeleteObject(c.picture);
              c.picture = picture.bitmap;
              c.pictureWidth = picture.width;
              c.pictureHeight = picture.height;
              InvalidateRect(c.window, nullptr, TRUE);
            }
          }
        }
        break;
      }
      case ControlKind::HtmlViewer: {
        // Tags other than 1 show the design text as HTML. Tag 1 tries the refreshed file, then
        // index.<language>.htm, then index.htm, and falls back to a placeholder paragraph.
        if (c.tag != 1) {
          ShowHtmlDocument(c, c.designText, u"", page.context_.supportFolder);
          break;
        }
        std::vector<Text> files;
        if (!c.htmlRefreshedFrom.empty()) files.push_back(c.htmlRefreshedFrom);
        files.push_back(page.context_.supportFolder + u"index." + language + u".htm");
        files.push_back(page.context_.supportFolder + u"index.htm");
        bool shown = false;
        for (const Text& file : files) {
          if ((shown = ShowHtmlFile(c, file))) break;
        }
        if (!shown) {
          ShowHtmlDocument(c, u"<p>Add an index.htm file to your project to display it here, along with any other additional support/linked files.</p>",
                           u"", page.context_.supportFolder);
        }
        break;
      }
      case ControlKind::Animate:
        PlayAnimation(c);
        break;
      case ControlKind::FileListBox:
      case ControlKind::DirectoryListBox:
      case ControlKind::ShellTree:
      case ControlKind::ShellList:
      case ControlKind::ShellCombo:
      case ControlKind::DriveComboBox: {
        Text folder = c.folder;
        // Tag 1 starts at the nearest existing folder of TARGETDIR. A bound value then overrides
        // it: file and shell lists take the path if it is a folder, or else the part up to its
        // last backslash (C:\Data\a.txt gives C:\Data\). A drive combo takes the drive root, e.g.
        // C:\, and the others take the path only if it is a folder.
        if (c.tag == 1 && PageFolderExists(startFolder)) folder = startFolder;
        if (value) {
          const Text path = CollapseBackslashes(*value);
          if (c.Is(ControlKind::FileListBox) || c.Is(ControlKind::ShellList)) {
            const Text parent = path.substr(0, path.find_last_of(u'\\') + 1);
            if (PageFolderExists(path)) folder = path;
            else if (PageFolderExists(parent)) folder = parent;
          } else if (c.Is(ControlKind::DriveComboBox)) {
            if (!path.empty() && PageFolderExists(path.substr(0, 1) + u":\\")) folder = path.substr(0, 1) + u":\\";
          } else if (PageFolderExists(path)) {
            folder = path;
          }
        }
        if (folder.empty()) folder = u"C:\\";
        ShowFolder(c, folder);
        break;
      }
      default:
        break;
    }
  }

  // The tab index counts earlier tab sheets with the same parent in page order, e.g. the third
  // such sheet renames tab 2.
  void RenameTab(const PageControl& sheet, const Text& text) {
    int index = 0;
    for (const auto& other : page.controls_) {
      if (other.get() == &sheet) break;
      if (other->parent == sheet.parent && other->Is(ControlKind::TabSheet)) ++index;
    }
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(Wide(text));
    SendMessageW(sheet.parent->inner, TCM_SETITEMW, index, reinterpret_cast<LPARAM>(&item));
  }

  void BindForm() {
    // The form is bound through a temporary Panel-kind control carrying the form's name, so
    // TemplateText records and translates its caption like any control's.
    PageControl form;
    form.name = page.formName_;
    const ControlClass formClass{u"", ControlKind::Panel, false, true};
    form.type = &formClass;
    Text caption = ExpandVariables(TemplateText(form, page.designCaption_));
    const size_t suffix = caption.find(kCaptionSuffix);
    if (VariableExists(u"ZARPLOGO") && EqualsIgnoreCase(GetVariable(u"ZARPLOGO"), u"TRUE")) {
      if (suffix != Text::npos) caption.erase(suffix, kCaptionSuffix.size());
    } else if (suffix == Text::npos) {
      caption += kCaptionSuffix;
    }
    SetWindowTextW(page.window_, Wide(caption));
  }
};

void TPoolTemplate::Bind() {
  PageBinder binder{*this, {}, {}, {}};
  binder.language = VariableExists(u"LANGUAGE") ? GetVariable(u"LANGUAGE") : Text();
  binder.charset = CharsetNumber(VariableExists(u"CHARSET_OVERRIDE") ? ExpandPath(GetVariable(u"CHARSET_OVERRIDE")) : Text());
  const Text target = VariableExists(u"TARGETDIR") ? ExpandPath(GetVariable(u"TARGETDIR")) : Text();
  binder.startFolder = target.empty() ? Text() : NearestExistingFolder(target, [](TextView f) { return PageFolderExists(f); });
  // The flag stays set through binding, the form caption, info texts and rules. It is cleared
  // before the notifications below, so those are handled.
  eventsSuppressed_ = true;
  for (const auto& control : controls_) binder.BindControl(*control);
  binder.BindForm();
  RefreshInfoTexts();
  ApplyRules();
  eventsSuppressed_ = false;
  // Tree views and check lists report their state once, as if the user had acted.
  for (const auto& control : controls_) {
    if (control->Is(ControlKind::TreeView)) {
      // Only a tree view with a selected item reports, through a TVN_SELCHANGEDW notification
      // carrying that item.
      if (const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(control->window, TVM_GETNEXTITEM, TVGN_CARET, 0))) {
        NMTREEVIEWW change{};
        change.hdr = {control->window, static_cast<UINT_PTR>(control->id), TVN_SELCHANGEDW};
        change.itemNew.hItem = item;
        OnNotify(*control, change.hdr);
      }
    } else if (control->Is(ControlKind::CheckListBox) && (control->tag == 1 || !control->hint.empty())) {
      if (control->tag != 1) WriteBound(*control, CheckedListItems(*control), u"CheckListBox1ClickCheck");
      ApplyRules();
    }
  }
}

void RefreshPageCaptions(TPoolTemplate& page) {
  // Re-expands captions for labels, panels, tab sheets, non-progress static texts and glow labels,
  // and buttons other than TSpeedButton.
  PageBinder binder{page, VariableExists(u"LANGUAGE") ? GetVariable(u"LANGUAGE") : Text(), {}, {}};
  for (const auto& control : page.Controls()) {
    PageControl& c = *control;
    const bool refreshed = c.Is(ControlKind::Label) || c.Is(ControlKind::Panel) || c.Is(ControlKind::TabSheet) ||
                           ((c.Is(ControlKind::StaticText) || c.Is(ControlKind::GlowLabel)) && c.tag != 1) ||
                           (c.Is(ControlKind::Button) && !EqualsIgnoreCase(c.className, u"TSpeedButton"));
    if (!refreshed || !c.type->takesCaption || EqualsIgnoreCase(c.name, u"cmpFormDesigner")) continue;
    const Text text = ExpandVariables(binder.TemplateText(c, c.designText));
    const int length = GetWindowTextLengthW(c.ValueWindow());
    // The text is read with room for the terminator and trimmed to the count actually copied, so a
    // window is written only when its text differs.
    std::wstring shown(static_cast<size_t>(length) + 1, L'\0');
    shown.resize(static_cast<size_t>(std::max(0, GetWindowTextW(c.ValueWindow(), shown.data(), length + 1))));
    if (FromWide(shown) == text) continue;
    SetWindowTextW(c.ValueWindow(), Wide(text));
    if (c.Is(ControlKind::TabSheet) && c.parent && c.parent->Is(ControlKind::PageControl)) binder.RenameTab(c, text);
  }
}

// Both end-of-text watches are stopped and their slots cleared, so the next Bind picks watched
// controls afresh.
void TPoolTemplate::Unbind() {
  eventsSuppressed_ = true;
  for (PageControl** watched : {&watchedMemo_, &watchedRichEdit_}) {
    if (*watched != nullptr) {
      UnwatchEndOfText(**watched);
      *watched = nullptr;
    }
  }
  RefreshInfoTexts();
  ApplyRules();
  eventsSuppressed_ = false;
}

}  // namespace quorvex
