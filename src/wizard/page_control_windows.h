// One control of a wizard page: the class it was streamed as, its design
// (place, font, texts and items as the definition gave them), the binding
// contract (Hint = variable, Tag = role) and the native window that shows it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "wizard/form_tree.h"
#include "wizard/html_rendering.h"
#include "wizard/tree_view_items.h"

namespace quorvex {

enum class ControlKind {
  Label, StaticText, GlowLabel, Edit, MaskEdit, Memo, RichEdit, Button, CheckBox, RadioButton,
  ListBox, CheckListBox, ComboBox, FilterComboBox, DriveComboBox, GroupBox, Panel, Bevel, Shape,
  Image, ProgressBar, Gauge, TrackBar, UpDown, PageControl, TabSheet, TreeView, ShellTree, Animate,
  HtmlViewer, FileListBox, DirectoryListBox, ShellList, ShellCombo, FlashFrame,
};

struct ControlClass {
  TextView name;
  ControlKind kind;
  bool clickRole;    // its Tag 1-6 act as Next, Back, Cancel, browse, custom result, browse into a variable
  bool takesCaption; // its caption is a template that binding re-expands
};

// The row of a streamable class (name compared without regard to case), or
// nullptr for a class a page cannot be built with.
const ControlClass* FindControlClass(TextView className);

// The font a control is drawn with, in design units (scaled when created).
struct FontDesign {
  Text face = u"Tahoma";
  int height = -11;  // negative: character height in design pixels; positive: cell height
  bool bold = false, italic = false, underline = false, strikeOut = false;
  std::optional<COLORREF> color;
  std::optional<int> charset;
};

struct PageControl {
  const ControlClass* type = nullptr;
  Text className;
  Text name;
  Text hint;
  int64_t tag = 0;
  int id = 0;                        // the command identifier of its window
  PageControl* parent = nullptr;     // null for controls placed on the form
  RECT design{};                     // left, top, right, bottom in design pixels, relative to the parent
  FontDesign font;
  std::optional<COLORREF> color;     // background
  Text designText;                   // caption or text
  std::vector<Text> designItems;     // items, lines or tabs
  std::vector<TreeNodeDesign> designNodes;  // tree views: the nodes it was designed with
  int tabOrder = -1;
  bool tabStop = true;
  bool initiallyEnabled = true, initiallyVisible = true;
  bool readOnly = false;
  bool dropDownList = false;
  bool isDefault = false, isCancel = false;
  bool wordWrap = true;
  bool horizontalBar = false, verticalBar = false;  // memos: the scroll bars of the design
  int alignment = 0;                 // 0 left, 1 right, 2 centre
  int64_t maxLength = 0;
  Text editMask;                     // mask edits: the input mask ("" = free text)
  int minimum = 0, maximum = 100, position = 0;
  Text shapeName;                    // shapes: stRectangle, stEllipse, ...; bevels: bsBox, bsTopLine, ...
  Text align;                        // alClient, alTop, alBottom, alLeft, alRight or ""
  bool checked = false;
  bool multiSelect = false;
  bool passwordChar = false;
  bool bevelOuter = true;            // panels: a raised edge
  Text associate;                    // up-downs: the edit they step
  Text activePage;                   // page controls: the sheet shown first
  COLORREF brushColor = RGB(255, 255, 255), penColor = RGB(0, 0, 0);
  bool stretch = false, center = false;
  Text focusControl;                 // a label's control, for its accessible name
  Text folder;                       // file, folder and shell controls: the folder they list
  // Animations: the clip file (a full path), or a clip of the shell
  // (CommonAVI) or of the engine's resources (ResName, ResID); how often it
  // plays (0 = without end).
  Text clipFile, clipCommon, clipResourceName;
  int clipResourceId = 0, clipRepetitions = 0;
  bool clipOpened = false;
  // HTML viewers: the document shown (a file path, or "" for the design
  // text), the folder its links are relative to, where its links are, and
  // the page an earlier meta refresh left (reopened by a Tag 1 viewer).
  Text htmlDocument, htmlFolder, htmlRefreshedFrom, htmlRefreshTarget;
  std::vector<HtmlLinkSpan> htmlLinks;

  HWND window = nullptr;             // what is moved and shown: the control, or its container
  HWND inner = nullptr;              // the native control inside a container (group box frame, tab strip)
  HWND buddy = nullptr;              // an up-down's edit
  HBITMAP picture = nullptr;         // images: the decoded picture, owned
  int pictureWidth = 0, pictureHeight = 0;

  // The window that carries the control's value and text.
  HWND ValueWindow() const { return inner ? inner : window; }
  bool Is(ControlKind kind) const { return type->kind == kind; }
};

}  // namespace quorvex
