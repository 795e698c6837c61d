// Building a page: the definition read into the form's design and its
// controls, then a native window for each, laid out for the page's DPI.
#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <map>

#include "engine/execution_log.h"
#include "platform/wide_text.h"
#include "wizard/dialog_definition.h"
#include "wizard/dialog_definition_error.h"
#include "wizard/page_design_windows.h"
#include "wizard/page_pictures_windows.h"
#include "wizard/page_windows.h"
#include "wizard/pool_template_windows.h"

namespace quorvex {

// Turns a parsed form into page state. ReadForm takes the form's own properties, then ReadControl
// recurses, appending each control before its children. A parent therefore precedes its children
// in controls_, and ids rise from 1000 in that order.
struct PageBuilder {
  TPoolTemplate& page;
  int nextId = 1000;

  // Every build failure becomes an EDialogDefinitionError naming the dialog file.
  [[noreturn]] void Fail(TextView what) const {
    throw EDialogDefinitionError(u"The dialog " + page.fileName_ + u" cannot be built: " + Text(what));
  }

  void ReadForm(const FormObject& root) {
    page.formName_ = root.name;
    page.designCaption_ = StringProperty(root, u"Caption");
    // Values are clamped: PixelsPerInch to 48..960 (96 when absent), and the client size to
    // 16..8192, falling back to Width and Height. For example, a ClientWidth of 20000 becomes
    // 8192.
    page.designPixelsPerInch_ = static_cast<int>(std::clamp<int64_t>(IntegerProperty(root, u"PixelsPerInch", 96), 48, 960));
    FontDesign base;
    base.face = u"MS Sans Serif";
    page.formFont_ = FontOf(root, base, page.designPixelsPerInch_);
    page.formColor_ = ColourProperty(root, u"Color");
    const int64_t width = IntegerProperty(root, u"Width", 462);
    const int64_t height = IntegerProperty(root, u"Height", 181);
    page.designClient_.cx = static_cast<LONG>(std::clamp<int64_t>(IntegerProperty(root, u"ClientWidth", width), 16, 8192));
    page.designClient_.cy = static_cast<LONG>(std::clamp<int64_t>(IntegerProperty(root, u"ClientHeight", height), 16, 8192));
    for (const FormObject& child : root.children) ReadControl(child, nullptr, page.formFont_);
  }

  void ReadControl(const FormObject& object, PageControl* parent, const FontDesign& inheritedFont) {
    const ControlClass* type = FindControlClass(object.className);
    // An unknown class aborts the whole build rather than skipping the control.
    if (type == nullptr) {
      Fail(u"its control " + object.name + u" has the class " + object.className +
           u", which is not one of the control classes a page can show");
    }
    auto control = std::make_unique<PageControl>();
    PageControl& c = *control;
    c.type = type;
    c.className = object.className;
    c.name = object.name;
    c.parent = parent;
    c.id = nextId++;
    c.hint = StringProperty(object, u"Hint");
    c.tag = IntegerProperty(object, u"Tag", 0);
    const int64_t left = IntegerProperty(object, u"Left", 0), top = IntegerProperty(object, u"Top", 0);
    const int64_t width = IntegerProperty(object, u"Width", 75), height = IntegerProperty(object, u"Height", 25);
    // The origin stays within ±8192 and the far edge within -8192..16384, e.g. Left 100 and Width
    // 75 give left 100, right 175.
    c.design = {static_cast<LONG>(std::clamp<int64_t>(left, -8192, 8192)), static_cast<LONG>(std::clamp<int64_t>(top, -8192, 8192)),
                static_cast<LONG>(std::clamp<int64_t>(left + width, -8192, 16384)),
                static_cast<LONG>(std::clamp<int64_t>(top + height, -8192, 16384))};
    c.align = IdentifierProperty(object, u"Align");
    c.font = FontOf(object, inheritedFont, page.designPixelsPerInch_);
    // Only without ParentColor is the control's own Color read; otherwise color is left as
    // constructed.
    if (!BooleanProperty(object, u"ParentColor", false)) c.color = ColourProperty(object, u"Color");
    c.designText = StringProperty(object, type->takesCaption ? u"Caption" : u"Text");
    // Memos and rich edits take their text from Lines.Strings joined with CRLF, replacing any Text
    // property.
    if (c.Is(ControlKind::Memo) || c.Is(ControlKind::RichEdit)) {
      std::vector<Text> lines = StringListProperty(object, u"Lines.Strings");
      c.designText.clear();
      for (size_t i = 0; i < lines.size(); ++i) c.designText += (i ? u"\r\n" : u"") + lines[i];
    }
    c.designItems = StringListProperty(object, u"Items.Strings");
    if (c.Is(ControlKind::TreeView)) {
      try {
        // A tree-item error is rethrown with the control's name added.
        c.designNodes = TreeNodesOf(object, DecodeAnsiCodePage);
      } catch (const EDialogDefinitionError& error) {
        Fail(u"the items of its tree view " + c.name + u" cannot be read: " + error.Message());
      }
    }
    c.tabOrder = static_cast<int>(IntegerProperty(object, u"TabOrder", -1));
    c.tabStop = BooleanProperty(object, u"TabStop", true);
    c.initiallyEnabled = BooleanProperty(object, u"Enabled", true);
    c.initiallyVisible = BooleanProperty(object, u"Visible", true);
    c.readOnly = BooleanProperty(object, u"ReadOnly", false);
    c.dropDownList = EqualsIgnoreCase(IdentifierProperty(object, u"Style"), u"csDropDownList");
    c.isDefault = BooleanProperty(object, u"Default", false);
    c.isCancel = BooleanProperty(object, u"Cancel", false);
    // WordWrap defaults to true only for memos, rich edits, labels and glow labels.
    c.wordWrap = BooleanProperty(object, u"WordWrap", c.Is(ControlKind::Memo) || c.Is(ControlKind::RichEdit) ||
                                                          c.Is(ControlKind::Label) || c.Is(ControlKind::GlowLabel));
    const Text alignment = IdentifierProperty(object, u"Alignment");
    // Alignment is coded 0 for left or absent, 1 for right, and 2 for centre.
    c.alignment = EqualsIgnoreCase(alignment, u"taRightJustify") ? 1 : EqualsIgnoreCase(alignment, u"taCenter") ? 2 : 0;
    c.maxLength = IntegerProperty(object, u"MaxLength", 0);
    if (c.Is(ControlKind::MaskEdit)) c.editMask = StringProperty(object, u"EditMask");
    const Text scrollBars = IdentifierProperty(object, u"ScrollBars");
    c.horizontalBar = EqualsIgnoreCase(scrollBars, u"ssHorizontal") || EqualsIgnoreCase(scrollBars, u"ssBoth");
    c.verticalBar = EqualsIgnoreCase(scrollBars, u"ssVertical") || EqualsIgnoreCase(scrollBars, u"ssBoth");
    // Min, Max and Position fall back to MinValue, MaxValue and Progress. The default maximum is
    // 10 for a track bar and 100 otherwise.
    c.minimum = static_cast<int>(IntegerProperty(object, u"Min", IntegerProperty(object, u"MinValue", 0)));
    c.maximum = static_cast<int>(IntegerProperty(object, u"Max", IntegerProperty(object, u"MaxValue", c.Is(ControlKind::TrackBar) ? 10 : 100)));
    c.position = static_cast<int>(IntegerProperty(object, u"Position", IntegerProperty(object, u"Progress", 0)));
    c.checked = BooleanProperty(object, u"Checked", false);
    c.multiSelect = BooleanProperty(object, u"MultiSelect", false);
    // A PasswordChar of #0 counts as none.
    c.passwordChar = !StringProperty(object, u"PasswordChar").empty() && StringProperty(object, u"PasswordChar") != u"#0";
    c.bevelOuter = !EqualsIgnoreCase(IdentifierProperty(object, u"BevelOuter"), u"bvNone");
    c.shapeName = IdentifierProperty(object, u"Shape");
    c.brushColor = ColourProperty(object, u"Brush.Color").value_or(RGB(255, 255, 255));
    c.penColor = ColourProperty(object, u"Pen.Color").value_or(RGB(0, 0, 0));
    c.stretch = BooleanProperty(object, u"Stretch", false) || BooleanProperty(object, u"Proportional", false);
    c.center = BooleanProperty(object, u"Center", false);
    c.focusControl = IdentifierProperty(object, u"FocusControl");
    c.associate = IdentifierProperty(object, u"Associate");
    c.activePage = IdentifierProperty(object, u"ActivePage");
    if (c.Is(ControlKind::Image)) ReadPicture(object, c);
    if (c.Is(ControlKind::Animate)) ReadClip(object, c);
    if (c.Is(ControlKind::FlashFrame)) {
      ExecutionLog().WriteLogLine(u"The Flash control " + c.name + u" of " + page.fileName_ +
                                  u" shows nothing: no Flash player exists any more");
    }
    // The font is copied before the move. c stays valid afterwards because the list holds it by
    // unique_ptr, so children can record &c as their parent.
    const FontDesign childFont = c.font;
    page.controls_.push_back(std::move(control));
    for (const FormObject& child : object.children) ReadControl(child, &c, childFont);
  }

  // The clip of an animation; a file is relative to the definition's
  // folder, which is current while a page is built.
  void ReadClip(const FormObject& object, PageControl& c) {
    if (const Text file = StringProperty(object, u"FileName"); !file.empty()) {
      wchar_t full[MAX_PATH * 4];
      // The name is resolved against the current folder at build time. A failed or too-long result
      // keeps the name as given.
      const DWORD length = GetFullPathNameW(Wide(file), static_cast<DWORD>(std::size(full)), full, nullptr);
      c.clipFile = length > 0 && length < std::size(full) ? FromWide(full) : file;
    }
    c.clipCommon = IdentifierProperty(object, u"CommonAVI");
    c.clipResourceName = StringProperty(object, u"ResName");
    c.clipResourceId = static_cast<int>(IntegerProperty(object, u"ResID", 0));
    // Repetitions are clamped to 0..0x7FFF, where 0 means endless playback in PlayAnimation.
    c.clipRepetitions = static_cast<int>(std::clamp<int64_t>(IntegerProperty(object, u"Repetitions", 0), 0, 0x7FFF));
  }

  // A picture streamed in the definition, or a picture file the definition
  // names (relative to the definition's folder, which is current while a
  // page is built).
  void ReadPicture(const FormObject& object, PageControl& c) {
    std::string fileBytes;
    // The first binary property among these three names supplies the streamed picture.
    for (const TextView name : {u"Picture.Data", u"PngImage.Data", u"Picture.Graphic"}) {
      const FormValue* data = object.FindProperty(name);
      if (data != nullptr && data->type == FormValueType::Binary) {
        fileBytes = std::string(PictureFileBytes(data->bytes));
        break;
      }
    }
    const Text fileName = StringProperty(object, u"Picture.FileName", StringProperty(object, u"FileName"));
    // A named file takes precedence over streamed data, and an unreadable one fails the build.
    if (!fileName.empty()) {
      std::optional<std::string> bytes = ReadPageFile(fileName);
      if (!bytes) Fail(u"the picture file " + fileName + u" of its image " + c.name + u" cannot be read");
      fileBytes = std::move(*bytes);
    }
    // No picture at all leaves the image empty, but data that does not decode fails the build.
    if (fileBytes.empty()) return;
    const DecodedPicture picture = DecodePicture(fileBytes);
    if (picture.bitmap == nullptr) {
      Fail(u"the picture of its image " + c.name + u" is not a PNG, BMP, ICO or JPEG image");
    }
    c.picture = picture.bitmap;
    c.pictureWidth = picture.width;
    c.pictureHeight = picture.height;
  }
};

namespace {

// Keeps what follows the last slash or backslash, e.g. a\b.def becomes b.def; a path with neither
// is kept whole.
Text FileNameOf(TextView path) {
  const size_t slash = path.find_last_of(u"\\/");
  return Text(slash == TextView::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Reads and parses the definition, then builds the page. A read or parse error is rethrown naming
// the file.
TPoolTemplate::TPoolTemplate(TextView definitionPath, PageContext& context, unsigned dpi)
    : context_(context), definitionPath_(definitionPath), fileName_(FileNameOf(definitionPath)) {
  const std::optional<std::string> bytes = ReadPageFile(definitionPath);
  if (!bytes) {
    throw EDialogDefinitionError(u"The dialog definition " + definitionPath_ + u" cannot be read (error " +
                                 IntToText(GetLastError()) + u")");
  }
  FormObject root;
  try {
    root = ReadDialogDefinition(*bytes);
  } catch (const EDialogDefinitionError& error) {
    throw EDialogDefinitionError(u"The dialog " + fileName_ + u" cannot be read: " + Text(error.Message()));
  }
  PageBuilder builder{*this};
  try {
    builder.ReadForm(root);
    CreatePageWindows(*this, dpi);
  } catch (...) {
    // On any failure, bitmaps and the page window created so far are released before rethrowing. A
    // constructor that throws never runs its class's destructor, so nothing else frees them.
    for (const auto& control : controls_) {
      if (control->picture) DeleteObject(control->picture);
    }
    if (window_) DestroyWindow(window_);
    throw;
  }
}

}  // namespace quorvex
