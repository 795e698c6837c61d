// The 44 control classes a page can be built with, in the order they are
// registered for streaming, and the native control each becomes.
#include "wizard/page_control_windows.h"

namespace quorvex {
namespace {

using K = ControlKind;

// Each row gives the streamed class name, the native kind it is built as, whether its Tag can give
// it a click role, and whether its caption is a template that binding re-expands. Several names
// share one kind, so TBitBtn, TSpeedButton and the Rz and Aero buttons are all handled as Button.
// The flags still differ by row: TAeroBackButton has a click role but keeps its caption as
// designed.
constexpr ControlClass kClasses[] = {
    {u"TLabel", K::Label, true, true},
    {u"TEdit", K::Edit, false, false},
    {u"TMemo", K::Memo, false, false},
    {u"TButton", K::Button, true, true},
    {u"TRzCheckBox", K::CheckBox, false, true},
    {u"TRzRadioButton", K::RadioButton, false, true},
    {u"TListBox", K::ListBox, false, false},
    {u"TComboBox", K::ComboBox, false, false},
    {u"TGroupBox", K::GroupBox, false, true},
    {u"TPanel", K::Panel, false, true},
    {u"TBitBtn", K::Button, true, true},
    {u"TSpeedButton", K::Button, true, true},
    {u"TMaskEdit", K::MaskEdit, false, false},
    {u"TImage", K::Image, true, false},
    {u"TShape", K::Shape, true, false},
    {u"TBevel", K::Bevel, false, false},
    {u"TStaticText", K::StaticText, false, true},
    {u"TGauge", K::Gauge, false, false},
    {u"TPageControl", K::PageControl, false, false},
    {u"TTabSheet", K::TabSheet, false, true},
    {u"TRichEdit", K::RichEdit, false, false},
    {u"TTrackBar", K::TrackBar, false, false},
    {u"TProgressBar", K::ProgressBar, false, false},
    {u"TUpDown", K::UpDown, false, false},
    {u"TAnimate", K::Animate, false, false},
    {u"TCheckListBox", K::CheckListBox, false, false},
    {u"TTreeView", K::TreeView, false, false},
    {u"THtmlViewer", K::HtmlViewer, false, false},
    {u"TFileListBox", K::FileListBox, false, false},
    {u"TDirectoryListBox", K::DirectoryListBox, false, false},
    {u"TDriveComboBox", K::DriveComboBox, false, false},
    {u"TFilterComboBox", K::FilterComboBox, false, false},
    {u"TPTShellTree", K::ShellTree, false, false},
    {u"TPTShellList", K::ShellList, false, false},
    {u"TPTShellCombo", K::ShellCombo, false, false},
    {u"TFlashFrame", K::FlashFrame, false, false},
    // The form shape and the glass control degrade to plain ones: there is
    // no desktop composition to draw glass with.
    {u"TRzFormShape", K::Shape, false, false},
    {u"TRzBmpButton", K::Button, true, true},
    {u"TVistaGlass", K::Panel, false, false},
    {u"TGlowLabel", K::GlowLabel, true, true},
    {u"TAeroButton", K::Button, true, true},
    {u"TAeroPngImage", K::Image, false, false},
    {u"TAeroBackButton", K::Button, true, false},
    {u"TAeroPngButton", K::Button, true, false},
};
// The count is pinned, so adding or dropping a row fails to compile until this number is changed
// with it.
static_assert(std::size(kClasses) == 44);

}  // namespace

// A linear scan that ignores case, where the first matching row wins. The pointer is into this
// static table, so it stays valid for the program's life. Example: "tlabel" returns the TLabel
// row, and "TFoo" returns nullptr.
const ControlClass* FindControlClass(TextView className) {
  for (const ControlClass& row : kClasses) {
    if (EqualsIgnoreCase(row.name, className)) return &row;
  }
  return nullptr;
}

}  // namespace quorvex
