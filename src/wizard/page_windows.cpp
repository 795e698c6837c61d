/*
 * Builds and lays out the native windows of a page. RegisterPageClasses registers the page,
 * container and canvas classes once. CreatePageWindows then makes one child window per control in
 * definition order, fixes their z-order for tabbing, lays them out and selects each tab control's
 * active sheet. LayoutPageWindows aligns and scales every control to the page's DPI, hands out
 * fresh fonts and centres the page on its monitor. Containers and canvases reach their PageControl
 * through GWLP_USERDATA and the page through the root window, and they paint with BackgroundOf.
 */
#include "wizard/page_windows.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <map>

#include "platform/wide_text.h"
#include "wizard/dialog_definition_error.h"
#include "wizard/pool_template_windows.h"

namespace quorvex {

// Declared ahead so the page class can be registered with it below.
LRESULT CALLBACK PageWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr wchar_t kPageClass[] = L"QuorvexPage";
constexpr wchar_t kContainerClass[] = L"QuorvexPanel";
constexpr wchar_t kCanvasClass[] = L"QuorvexCanvas";

// The pointer is the PageControl passed as creation data for container and canvas windows, or set
// by PageWindows::Create for the native classes.
PageControl* ControlOf(HWND window) { return reinterpret_cast<PageControl*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }
TPoolTemplate* PageOf(HWND window) {
  // Every control's root window is the page window, which Create makes with the page as its
  // creation parameter.
  return reinterpret_cast<TPoolTemplate*>(GetWindowLongPtrW(GetAncestor(window, GA_ROOT), GWLP_USERDATA));
}

LRESULT CALLBACK StoreCreationData(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message that carries CREATESTRUCTW, so the control pointer is in
  // place before any paint or notification reads it.
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void PaintPanel(HWND window, HDC dc, const PageControl& control) {
  TPoolTemplate* page = PageOf(window);
  RECT client;
  GetClientRect(window, &client);
  // A brush is made and deleted on each paint; the colour comes from the control or its nearest
  // coloured ancestor.
  HBRUSH brush = CreateSolidBrush(page ? BackgroundOf(*page, &control) : GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  // Group boxes, tab controls and tab sheets only get the background; the bevel and caption belong
  // to panels.
  if (!control.Is(ControlKind::Panel)) return;
  if (control.bevelOuter) DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
  const int length = GetWindowTextLengthW(window);
  if (length == 0) return;
  // One character more than the length leaves room for the terminator that GetWindowTextW writes.
  std::wstring caption(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(window, caption.data(), length + 1);
  // The font is the one stored through WM_SETFONT in ContainerProcedure; the old one is selected
  // back before EndPaint.
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, control.font.color.value_or(GetSysColor(COLOR_BTNTEXT)));
  DrawTextW(dc, caption.c_str(), length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, previous);
}

// Containers hand what their controls report on to the form.
LRESULT CALLBACK ContainerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      // Native controls notify their direct parent, so without forwarding, a button inside a panel
      // or group box would never reach the form's procedure; colour messages go up too, so the
      // form picks the colours.
      return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    case WM_SETFONT:
      // The default procedure keeps no font for a custom class, so it is kept as a window property
      // for WM_GETFONT and PaintPanel; the low word of lParam asks for a redraw.
      SetPropW(window, L"QuorvexFont", reinterpret_cast<HANDLE>(wParam));
      if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(GetPropW(window, L"QuorvexFont"));
    case WM_NCDESTROY:
      // The property must be removed before the window is gone.
      RemovePropW(window, L"QuorvexFont");
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      // PaintPanel draws the caption, so new text needs a repaint.
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area, so skipping the erase avoids a flash of the class
      // background.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (const PageControl* control = ControlOf(window)) PaintPanel(window, dc, *control);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return StoreCreationData(window, message, wParam, lParam);
  }
}

void PaintCanvas(HWND window, HDC dc, const PageControl& control) {
  TPoolTemplate* page = PageOf(window);
  RECT client;
  GetClientRect(window, &client);
  // The fill uses the parent's background, so a canvas blends into its container; its own colour
  // is not consulted.
  const COLORREF background = page ? BackgroundOf(*page, control.parent) : GetSysColor(COLOR_BTNFACE);
  HBRUSH fill = CreateSolidBrush(background);
  FillRect(dc, &client, fill);
  DeleteObject(fill);
  // Without a page, drawing assumes 96 DPI.
  const unsigned dpi = page ? page->Dpi() : 96;
  switch (control.type->kind) {
    case ControlKind::Bevel: {
      const TextView shape = control.shapeName;
      UINT sides = BF_RECT;
      // Any other shape name draws an etched frame on all four sides, and bsSpacer draws nothing
      // beyond the fill.
      if (EqualsIgnoreCase(shape, u"bsTopLine")) sides = BF_TOP;
      if (EqualsIgnoreCase(shape, u"bsBottomLine")) sides = BF_BOTTOM;
      if (EqualsIgnoreCase(shape, u"bsLeftLine")) sides = BF_LEFT;
      if (EqualsIgnoreCase(shape, u"bsRightLine")) sides = BF_RIGHT;
      if (EqualsIgnoreCase(shape, u"bsSpacer")) return;
      DrawEdge(dc, &client, EDGE_ETCHED, sides);
      return;
    }
    case ControlKind::Shape: {
      // The pen grows with DPI and is never thinner than 1; MulDiv rounds, so 96 gives 1, 144
      // gives 2 and 192 gives 2.
      const int pen = std::max(1, MulDiv(1, static_cast<int>(dpi), 96));
      HPEN shapePen = CreatePen(PS_SOLID, pen, control.penColor);
      HBRUSH shapeBrush = CreateSolidBrush(control.brushColor);
      HGDIOBJ oldPen = SelectObject(dc, shapePen), oldBrush = SelectObject(dc, shapeBrush);
      RECT r = client;
      const TextView shape = control.shapeName;
      const bool square = EqualsIgnoreCase(shape, u"stSquare") || EqualsIgnoreCase(shape, u"stRoundSquare") ||
                          EqualsIgnoreCase(shape, u"stCircle");
      if (square) {
        // Square shapes use the largest centred square: a 100 × 60 client gives side 60, with the
        // left edge moved 20 pixels in.
        const int side = std::min(r.right - r.left, r.bottom - r.top);
        r.left += (r.right - r.left - side) / 2;
        r.top += (r.bottom - r.top - side) / 2;
        r.right = r.left + side;
        r.bottom = r.top + side;
      }
      if (EqualsIgnoreCase(shape, u"stEllipse") || EqualsIgnoreCase(shape, u"stCircle")) {
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
      } else if (EqualsIgnoreCase(shape, u"stRoundRect") || EqualsIgnoreCase(shape, u"stRoundSquare")) {
        // Rounded corners use a quarter of the shorter side.
        const int corner = std::min(r.right - r.left, r.bottom - r.top) / 4;
        RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
      } else {
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
      }
      // The old objects are selected back before the pen and brush are deleted, since GDI objects
      // still selected into a DC must not be deleted.
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(shapePen);
      DeleteObject(shapeBrush);
      return;
    }
    case ControlKind::Image: {
      if (control.picture == nullptr) return;
      const int clientWidth = client.right, clientHeight = client.bottom;
      // Without stretch, the picture is drawn at its own size scaled from 96 DPI: a 32 × 32
      // picture covers 48 × 48 at 144 DPI.
      int width = MulDiv(control.pictureWidth, static_cast<int>(dpi), 96);
      int height = MulDiv(control.pictureHeight, static_cast<int>(dpi), 96);
      if (control.stretch) {
        // Fitted into the control, keeping its proportions.
        const double scale = std::min(static_cast<double>(clientWidth) / control.pictureWidth,
                                      static_cast<double>(clientHeight) / control.pictureHeight);
        // A 200 × 100 picture in a 100 × 100 control has scale 0.5 and is drawn 100 × 50, 25
        // pixels from the top; this size ignores the DPI.
        width = static_cast<int>(control.pictureWidth * scale);
        height = static_cast<int>(control.pictureHeight * scale);
      }
      // Centring applies when either center or stretch is set; otherwise the picture sits at the
      // top left and may be clipped.
      const int left = control.center || control.stretch ? (clientWidth - width) / 2 : 0;
      const int top = control.center || control.stretch ? (clientHeight - height) / 2 : 0;
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ previous = SelectObject(source, control.picture);
      SetStretchBltMode(dc, HALFTONE);
      // AC_SRC_ALPHA needs premultiplied 32-bit pixels, which is the format DecodePicture
      // produces.
      const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      GdiAlphaBlend(dc, left, top, width, height, source, 0, 0, control.pictureWidth, control.pictureHeight, blend);
      SelectObject(source, previous);
      DeleteDC(source);
      return;
    }
    default:
      return;  // the Flash host shows nothing
  }
}

// Images, shapes and bevels are drawn; clicks on images and shapes reach
// the form as a command.
LRESULT CALLBACK CanvasProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (const PageControl* control = ControlOf(window)) PaintCanvas(window, dc, *control);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCHITTEST: {
      const PageControl* control = ControlOf(window);
      // HTTRANSPARENT passes mouse input to the window beneath, so only controls whose type has a
      // click role receive clicks.
      return control && control->type->clickRole ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_LBUTTONUP:
      if (const PageControl* control = ControlOf(window)) {
        // The click is reported as STN_CLICKED with the control's id, in the same shape as a
        // static control's notification.
        SendMessageW(GetAncestor(window, GA_ROOT), WM_COMMAND, MAKEWPARAM(control->id, STN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
      }
      return 0;
    default:
      return StoreCreationData(window, message, wParam, lParam);
  }
}

void RegisterPageClasses() {
  // The lambda runs only on the first call, by the rules for initialising a static local.
  static const bool registered = [] {
    // The common controls are loaded when the first page is made, so a
    // silent run never loads them (the manifest picks version 6).
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                        ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                        ICC_ANIMATE_CLASS | ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    // InitCommonControlsEx is looked up at run time rather than linked; if the library or function
    // is not found, the classes are left uninitialised.
    if (HMODULE comctl = LoadLibraryW(L"comctl32.dll")) {
      using Initialise = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
      if (auto initialise = reinterpret_cast<Initialise>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")))) {
        initialise(&controls);
      }
    }
    // msftedit.dll registers MSFTEDIT_CLASS, which the rich edit and HTML viewer controls use.
    LoadLibraryW(L"msftedit.dll");
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const struct {
      const wchar_t* name;
      WNDPROC procedure;
      UINT style;
    } classes[] = {{kPageClass, PageWindowProcedure, CS_DBLCLKS},
                   {kContainerClass, ContainerProcedure, CS_HREDRAW | CS_VREDRAW},
                   {kCanvasClass, CanvasProcedure, CS_HREDRAW | CS_VREDRAW}};
    for (const auto& entry : classes) {
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof(windowClass);
      windowClass.style = entry.style;
      windowClass.lpfnWndProc = entry.procedure;
      windowClass.hInstance = instance;
      windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
      // The icon is resource 1 of the executable.
      windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
      windowClass.lpszClassName = entry.name;
      RegisterClassExW(&windowClass);
    }
    return true;
  }();
  (void)registered;
}

struct NativeClass {
  const wchar_t* className;
  DWORD style;
  DWORD extendedStyle;
};

NativeClass NativeClassOf(const PageControl& c) {
  const DWORD edge = WS_EX_CLIENTEDGE;
  switch (c.type->kind) {
    case ControlKind::Label:
    case ControlKind::GlowLabel:
    case ControlKind::StaticText: {
      // Alignment 1 is right, 2 is centre, anything else left.
      DWORD style = SS_NOTIFY | (c.alignment == 1 ? SS_RIGHT : c.alignment == 2 ? SS_CENTER : SS_LEFT);
      // Only left-aligned text can drop word wrapping; right or centred text keeps its plain
      // style.
      if (!c.wordWrap && c.alignment == 0) style = SS_NOTIFY | SS_LEFTNOWORDWRAP;
      return {WC_STATICW, style, 0};
    }
    case ControlKind::Edit:
    case ControlKind::MaskEdit:
      return {WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL | (c.readOnly ? ES_READONLY : 0u) | (c.passwordChar ? ES_PASSWORD : 0u), edge};
    case ControlKind::Memo:
      // Binding fits the scroll bars to the text; the design's own are kept.
      return {WC_EDITW, WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | (c.verticalBar ? WS_VSCROLL : 0u) |
                            (c.horizontalBar ? WS_HSCROLL : 0u) | (c.readOnly ? ES_READONLY : 0u) |
                            (c.wordWrap ? 0u : ES_AUTOHSCROLL), edge};
    case ControlKind::RichEdit:
    case ControlKind::HtmlViewer:
      // HTML viewers are always read-only.
      return {MSFTEDIT_CLASS, WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN |
                                  (c.readOnly || c.Is(ControlKind::HtmlViewer) ? ES_READONLY : 0u), edge};
    case ControlKind::Button:
      return {WC_BUTTONW, static_cast<DWORD>(WS_TABSTOP | (c.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)), 0};
    case ControlKind::CheckBox:
      return {WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE, 0};
    case ControlKind::RadioButton:
      // BS_RADIOBUTTON does not check itself when clicked, unlike the check box's BS_AUTOCHECKBOX.
      return {WC_BUTTONW, WS_TABSTOP | BS_RADIOBUTTON | BS_MULTILINE, 0};
    case ControlKind::ListBox:
    case ControlKind::FileListBox:
    case ControlKind::DirectoryListBox:
      return {WC_LISTBOXW, WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT |
                               (c.multiSelect ? LBS_EXTENDEDSEL : 0u), edge};
    case ControlKind::CheckListBox:
      // Check list boxes are single-column report list views without a header; Layout sets the
      // column width.
      return {WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, edge};
    case ControlKind::ShellList:
      return {WC_LISTVIEWW, WS_TABSTOP | LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS, edge};
    case ControlKind::ComboBox:
      return {WC_COMBOBOXW, static_cast<DWORD>(WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | (c.dropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN)), 0};
    case ControlKind::FilterComboBox:
    case ControlKind::DriveComboBox:
    case ControlKind::ShellCombo:
      return {WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case ControlKind::GroupBox:
    case ControlKind::PageControl:
      // The frame or tab strip fills the container, which paints beneath it.
      return {kContainerClass, 0, WS_EX_CONTROLPARENT};
    case ControlKind::Panel:
    case ControlKind::TabSheet:
      return {kContainerClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case ControlKind::Bevel:
    case ControlKind::Shape:
    case ControlKind::Image:
    case ControlKind::FlashFrame:
      return {kCanvasClass, 0, 0};
    case ControlKind::ProgressBar:
    case ControlKind::Gauge:
      return {PROGRESS_CLASSW, 0, 0};
    case ControlKind::TrackBar:
      return {TRACKBAR_CLASSW, WS_TABSTOP | TBS_AUTOTICKS, 0};
    case ControlKind::UpDown:
      return {UPDOWN_CLASSW, UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 0};
    case ControlKind::TreeView:
    case ControlKind::ShellTree:
      return {WC_TREEVIEWW, WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, edge};
    case ControlKind::Animate:
      return {ANIMATE_CLASSW, ACS_TRANSPARENT | ACS_CENTER, 0};
  }
  // Kinds not listed become a plain static window.
  return {WC_STATICW, 0, 0};
}

// Group boxes and tab controls count as focusable through their inner window, even without
// WS_TABSTOP.
bool IsFocusable(const PageControl& c) { return (NativeClassOf(c).style & WS_TABSTOP) != 0 || c.inner != nullptr; }

// Tab order within each parent follows TabOrder; a control that takes no
// focus goes right before the next one that does (after it in the
// definition), so a label names the edit it stands above for screen readers.
void OrderSiblings(TPoolTemplate& page, const std::vector<std::unique_ptr<PageControl>>& controls) {
  std::map<const PageControl*, std::vector<PageControl*>> byParent;
  // Controls are grouped by parent, keeping definition order within each group; the key nullptr
  // collects the page's top-level controls.
  for (const auto& control : controls) byParent[control->parent].push_back(control.get());
  for (auto& [parent, siblings] : byParent) {
    std::vector<std::pair<std::pair<int, int>, PageControl*>> keyed;
    int anchor = 0x7FFFFFFF;
    // Walking backwards lets each non-focusable control take the order of the nearest focusable
    // control after it; with none after it, it keeps 0x7FFFFFFF and goes last.
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
      PageControl* c = *it;
      // A negative tabOrder counts as 0x7FFF, after every set one.
      const int order = c->tabOrder >= 0 ? c->tabOrder : 0x7FFF;
      if (IsFocusable(*c)) {
        anchor = order;
        // With equal orders, the second key puts a non-focusable control (0) before the focusable
        // one (1).
        keyed.push_back({{order, 1}, c});
      } else {
        keyed.push_back({{anchor, 0}, c});
      }
    }
    std::reverse(keyed.begin(), keyed.end());
    // The reversal restores definition order, and the stable sort keeps it among equal keys; for
    // example, siblings label, edit (tabOrder 2) and button (tabOrder 1) get keys {2,0}, {2,1} and
    // {1,1}, and end as button, label, edit.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    HWND previous = HWND_TOP;
    for (const auto& entry : keyed) {
      // Each window is placed just below the previous one, so the z-order, which dialog tabbing
      // follows, matches the sorted list.
      SetWindowPos(entry.second->window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      previous = entry.second->window;
    }
  }
  (void)page;
}

RECT Scaled(const RECT& design, unsigned dpi, int pixelsPerInch) {
  const int d = static_cast<int>(dpi);
  // MulDiv rounds: a design edge of 101 at 96 pixels per inch becomes 152 at 144 DPI (151.5
  // rounded).
  return {MulDiv(design.left, d, pixelsPerInch), MulDiv(design.top, d, pixelsPerInch),
          MulDiv(design.right, d, pixelsPerInch), MulDiv(design.bottom, d, pixelsPerInch)};
}

}  // namespace

struct PageWindows {
  static void Create(TPoolTemplate& page, unsigned dpi);
  static void Layout(TPoolTemplate& page);
};

void PageWindows::Create(TPoolTemplate& page, unsigned dpi) {
  RegisterPageClasses();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Layout replaces this size; the page passes itself as creation data.
  page.window_ = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME, kPageClass,
                                 Wide(page.designCaption_), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                                 CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, &page);
  if (page.window_ == nullptr) {
    throw EDialogDefinitionError(u"The dialog " + page.fileName_ + u" cannot be built: its window cannot be created (error " +
                                 IntToText(GetLastError()) + u")");
  }
  // A zero dpi argument means the window's own DPI, and a zero from that falls back to 96.
  page.dpi_ = dpi != 0 ? dpi : GetDpiForWindow(page.window_);
  if (page.dpi_ == 0) page.dpi_ = 96;
  for (const auto& owned : page.controls_) {
    PageControl& c = *owned;
    const NativeClass native = NativeClassOf(c);
    // Parents must come before their children in controls_, since the parent's window is used
    // here.
    const HWND parent = c.parent ? c.parent->window : page.window_;
    // A tab control's sheets start hidden; ShowSelectedSheet shows the selected one after layout.
    const bool child = c.parent && c.parent->Is(ControlKind::PageControl) && c.Is(ControlKind::TabSheet);
    const DWORD visible = c.initiallyVisible && !child ? WS_VISIBLE : 0;
    // Group boxes and tab controls put no text on the container; a group box's caption goes on its
    // inner button.
    const Text text = c.Is(ControlKind::GroupBox) || c.Is(ControlKind::PageControl) ? Text() : c.designText;
    c.window = CreateWindowExW(native.extendedStyle, native.className, Wide(text),
                               WS_CHILD | WS_CLIPSIBLINGS | visible | (c.initiallyEnabled ? 0 : WS_DISABLED) | native.style,
                               0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, &c);
    if (c.window == nullptr) {
      throw EDialogDefinitionError(u"The dialog " + page.fileName_ + u" cannot be built: the window of its control " +
                                   c.name + u" (" + c.className + u") cannot be created (error " + IntToText(GetLastError()) + u")");
    }
    // Container and canvas windows store their pointer on WM_NCCREATE; the native classes do not,
    // so it is set here.
    if (native.className != kContainerClass && native.className != kCanvasClass) {
      SetWindowLongPtrW(c.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
    }
    if (c.Is(ControlKind::GroupBox)) {
      c.inner = CreateWindowExW(0, WC_BUTTONW, Wide(c.designText), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 10, 10,
                                c.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    } else if (c.Is(ControlKind::PageControl)) {
      c.inner = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 10, 10,
                                c.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    }
    // The inner frame or tab strip goes to the bottom of the container's children, so the controls
    // placed in it stay above it.
    if (c.inner) SetWindowPos(c.inner, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if ((c.Is(ControlKind::CheckBox) || c.Is(ControlKind::RadioButton)) && c.checked) {
      SendMessageW(c.window, BM_SETCHECK, BST_CHECKED, 0);
    }
    if (c.Is(ControlKind::TabSheet) && c.parent && c.parent->Is(ControlKind::PageControl)) {
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = const_cast<wchar_t*>(Wide(c.designText));
      item.lParam = reinterpret_cast<LPARAM>(&c);
      // Sheets are appended in definition order, and each item's lParam points back to the sheet's
      // control.
      SendMessageW(c.parent->inner, TCM_INSERTITEMW, SendMessageW(c.parent->inner, TCM_GETITEMCOUNT, 0, 0),
                   reinterpret_cast<LPARAM>(&item));
    }
  }
  OrderSiblings(page, page.controls_);
  Layout(page);
  for (const auto& owned : page.controls_) {
    if (owned->Is(ControlKind::PageControl)) {
      int selected = 0, index = 0;
      for (const auto& sheet : page.controls_) {
        if (sheet->parent != owned.get() || !sheet->Is(ControlKind::TabSheet)) continue;
        // The index counts only this control's sheets, in the order they were appended; with no
        // name match, the first sheet is selected.
        if (EqualsIgnoreCase(sheet->name, owned->activePage)) selected = index;
        ++index;
      }
      SendMessageW(owned->inner, TCM_SETCURSEL, selected, 0);
      ShowSelectedSheet(page, *owned);
    }
  }
}

void PageWindows::Layout(TPoolTemplate& page) {
  const unsigned dpi = page.dpi_;
  const int ppi = page.designPixelsPerInch_;
  // Aligned controls take their place from what their parent has left, in
  // definition order.
  std::map<const PageControl*, RECT> remaining;
  // The page's top-level controls share the design client area, kept under the key nullptr.
  remaining[nullptr] = {0, 0, page.designClient_.cx, page.designClient_.cy};
  std::vector<HFONT> oldFonts;
  for (auto& entry : page.fonts_) oldFonts.push_back(entry.second);
  page.fonts_.clear();
  for (const auto& owned : page.controls_) {
    PageControl& c = *owned;
    RECT design = c.design;
    // Each parent's room is made once, at the parent's full design size; parents come first, so
    // their design is already aligned.
    RECT& room = remaining.try_emplace(c.parent, RECT{0, 0, c.parent ? c.parent->design.right - c.parent->design.left : 0,
                                                      c.parent ? c.parent->design.bottom - c.parent->design.top : 0}).first->second;
    // Width and height come from the design before alignment: in a 300 × 200 parent, an alTop
    // control 30 high gets {0,0,300,30} and leaves room from top 30, so a following alClient
    // control gets {0,30,300,200}.
    const LONG width = design.right - design.left, height = design.bottom - design.top;
    if (EqualsIgnoreCase(c.align, u"alClient")) {
      design = room;
    } else if (EqualsIgnoreCase(c.align, u"alTop")) {
      design = {room.left, room.top, room.right, room.top + height};
      room.top += height;
    } else if (EqualsIgnoreCase(c.align, u"alBottom")) {
      design = {room.left, room.bottom - height, room.right, room.bottom};
      room.bottom -= height;
    } else if (EqualsIgnoreCase(c.align, u"alLeft")) {
      design = {room.left, room.top, room.left + width, room.bottom};
      room.left += width;
    } else if (EqualsIgnoreCase(c.align, u"alRight")) {
      design = {room.right - width, room.top, room.right, room.bottom};
      room.right -= width;
    }
    // The aligned rectangle replaces the design, so a later Layout starts from it.
    c.design = design;
    RECT r = Scaled(design, dpi, ppi);
    if (c.Is(ControlKind::TabSheet) && c.parent && c.parent->Is(ControlKind::PageControl)) {
      RECT display;
      GetClientRect(c.parent->window, &display);
      SendMessageW(c.parent->inner, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
      // Tab sheets ignore their design and fill the tab control's display area, which is already
      // in pixels.
      r = display;
    }
    int windowHeight = r.bottom - r.top;
    if (c.type->kind == ControlKind::ComboBox || c.Is(ControlKind::DriveComboBox) || c.Is(ControlKind::FilterComboBox) ||
        c.Is(ControlKind::ShellCombo)) {
      // A combo box window's height includes its drop-down list, 200 pixels at 96 DPI.
      windowHeight += MulDiv(200, static_cast<int>(dpi), 96);  // room for the drop-down list
      // The closed box as high as designed, at this DPI.
      SendMessageW(c.window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(8L, r.bottom - r.top - MulDiv(6, static_cast<int>(dpi), 96)));
    }
    SetWindowPos(c.window, nullptr, r.left, r.top, r.right - r.left, windowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.inner) {
      SetWindowPos(c.inner, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The old fonts stay alive until every window has been given its new one.
    HFONT font = page.FontFor(c.font);
    SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (c.inner) SendMessageW(c.inner, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (c.Is(ControlKind::CheckListBox)) {
      RECT client;
      GetClientRect(c.window, &client);
      // The single column spans the client width less the width of a vertical scroll bar at this
      // DPI.
      SendMessageW(c.window, LVM_SETCOLUMNWIDTH, 0, client.right - GetSystemMetricsForDpi(SM_CXVSCROLL, dpi));
    }
  }
  SendMessageW(page.window_, WM_SETFONT, reinterpret_cast<WPARAM>(page.FontFor(page.formFont_)), FALSE);
  // The window around the scaled client area, centred on its monitor's work area.
  // The frame is measured on the window itself: it is drawn at the
  // monitor's DPI, which a page laid out for another DPI does not change.
  RECT outer, inner;
  GetWindowRect(page.window_, &outer);
  GetClientRect(page.window_, &inner);
  // The non-client size, window rect less client rect, is added to the scaled design client area:
  // a 400 × 300 design at 96 pixels per inch and 120 DPI gives a 500 × 375 client area plus the
  // frame.
  const RECT frame{0, 0,
                   MulDiv(page.designClient_.cx, static_cast<int>(dpi), ppi) + (outer.right - outer.left) - inner.right,
                   MulDiv(page.designClient_.cy, static_cast<int>(dpi), ppi) + (outer.bottom - outer.top) - inner.bottom};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(page.window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // The max with 0 keeps a page larger than the work area at the work area's top-left corner.
  SetWindowPos(page.window_, nullptr, work.left + std::max(0L, (work.right - work.left - width) / 2),
               work.top + std::max(0L, (work.bottom - work.top - height) / 2), width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Deleted only now, when no window still uses them.
  for (HFONT font : oldFonts) DeleteObject(font);
  InvalidateRect(page.window_, nullptr, TRUE);
}

void CreatePageWindows(TPoolTemplate& page, unsigned dpi) { PageWindows::Create(page, dpi); }
void LayoutPageWindows(TPoolTemplate& page) { PageWindows::Layout(page); }

COLORREF BackgroundOf(const TPoolTemplate& page, const PageControl* control) {
  // The search goes up the parent chain: the first explicit colour wins, and a tab sheet stops it
  // with the window colour; only when neither applies does the form background decide, and a null
  // control goes straight to it.
  for (const PageControl* c = control; c != nullptr; c = c->parent) {
    if (c->color) return *c->color;
    if (c->Is(ControlKind::TabSheet)) return GetSysColor(COLOR_WINDOW);
  }
  return page.FormBackground();
}

void ShowSelectedSheet(TPoolTemplate& page, PageControl& pageControl) {
  // TCM_GETCURSEL gives -1 when nothing is selected, which hides every sheet.
  const int selected = static_cast<int>(SendMessageW(pageControl.inner, TCM_GETCURSEL, 0, 0));
  int index = 0;
  for (const auto& sheet : page.Controls()) {
    if (sheet->parent != &pageControl || !sheet->Is(ControlKind::TabSheet)) continue;
    // Sheets are counted in definition order, the order Create inserted them into the tab control,
    // so the index matches the tab.
    ShowWindow(sheet->window, index == selected ? SW_SHOW : SW_HIDE);
    ++index;
  }
}

}  // namespace quorvex
