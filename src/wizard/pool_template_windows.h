// TPoolTemplate: the one form every wizard page is built from. A dialog
// definition is read into a real top-level window with native controls, laid
// out from the definition's design pixels per inch at the monitor's DPI; the
// form's handlers write what the user does into the bound variables and set
// the page result that the wizard's modal loop reads.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <optional>
#include <vector>

#include "components/component_views.h"
#include "platform/text.h"
#include "wizard/control_texts.h"
#include "wizard/form_tree.h"
#include "wizard/page_control_windows.h"
#include "wizard/property_rules.h"

namespace quorvex {

// What every page of a run shares: the support folder and the texts.
struct PageContext {
  Text supportFolder;  // ends with a backslash
  ControlTextTemplates templates;
  DialogTranslations translations;
};

// Page results the modal loop reads.
inline constexpr int kPageNoResult = -1;
inline constexpr int kPageNext = 6;
inline constexpr int kPageBack = 7;
inline constexpr int kPageCancel = 2;
inline constexpr int kPageCustom = 12;

inline constexpr UINT kAboutCommand = 1025;

class TPoolTemplate : private RuleSubject {
 public:
  // Reads the definition at definitionPath and builds the hidden window.
  // dpi 0 lays the page out for the monitor it lands on; tests ask for
  // another. A definition that cannot be read or built throws
  // EDialogDefinitionError naming the dialog and what is wrong.
  TPoolTemplate(TextView definitionPath, PageContext& context, unsigned dpi = 0);
  ~TPoolTemplate() override;
  TPoolTemplate(const TPoolTemplate&) = delete;
  TPoolTemplate& operator=(const TPoolTemplate&) = delete;

  HWND Handle() const { return window_; }
  // The definition's file name ("welcome.dfm"): the dialog part of every
  // template and translation key.
  const Text& Hint() const { return fileName_; }
  unsigned Dpi() const { return dpi_; }

  void SetRules(std::vector<PropertyRule> rules) { rules_ = std::move(rules); }
  void ApplyRules();

  // Binding (each time before the page is shown) and unbinding (when the
  // next page takes over).
  void Bind();
  void Unbind();

  // Shows the page without waiting, with its first control focused (the
  // wizard's modal loop is built on this); FormShow runs first.
  void Show();
  void Hide();
  // What a page's message loop does with a message: keyboard navigation,
  // Enter and Esc for the default and cancel buttons. True when handled.
  bool PreTranslate(MSG& message);

  int PendingResult() const { return pendingResult_; }
  void ResetPendingResult() { pendingResult_ = kPageNoResult; }
  const Text& CustomResult() const { return customResult_; }
  void SetMayClose(bool mayClose) { mayClose_ = mayClose; }

  PageControl* FindControl(TextView name);
  COLORREF FormBackground() const;
  const std::vector<std::unique_ptr<PageControl>>& Controls() const { return controls_; }

  // The folder roles: the target folder after a pick, a variable named by a
  // control after a pick.
  void SetTargetFolder(TextView folder);
  void SetFolderVariable(TextView folder, TextView controlName);
  void RefreshInfoTexts();
  void RefreshLiveControls();

 private:
  friend struct PageBuilder;
  friend struct PageBinder;
  friend struct PageWindows;
  friend LRESULT CALLBACK PageWindowProcedure(HWND, UINT, WPARAM, LPARAM);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(PageControl& control, UINT code);
  void OnNotify(PageControl& control, const NMHDR& header);
  void OnScroll(PageControl& control);
  void ClickRole(PageControl& control);
  void ConfirmCancel(HWND disable);
  void ShowAbout();
  void FormShow();
  void Layout();
  void WatchEndOfText(PageControl& control);
  void UnwatchEndOfText(PageControl& control);
  static LRESULT CALLBACK EndOfTextWatch(HWND, UINT, WPARAM, LPARAM);
  void CheckEndOfText(PageControl& control);
  // The component selector (page_component_selector_windows.cpp): a click
  // on a node's image, a right click or the context-menu key on a Tag 1
  // tree opens the component menu; true when the notification was taken.
  bool OnComponentTreeNotify(PageControl& tree, const NMHDR& header);
  void OpenComponentMenu(PageControl& tree, HTREEITEM item, POINT screen);
  // A Tag 1 check list's marks changed.
  void OnComponentCheckListChange(PageControl& list);

  // Value writers: the bound variable of control := value.
  void WriteBound(const PageControl& control, TextView value, TextView origin);
  Text BoundName(const PageControl& control) const;

  std::optional<Text> PropertyText(TextView component, TextView property) const override;
  bool SetPropertyText(TextView component, TextView property, TextView value) override;

  PageContext& context_;
  Text definitionPath_;
  Text fileName_;
  Text formName_;
  Text designCaption_;
  HWND window_ = nullptr;
  unsigned dpi_ = 96;
  int designPixelsPerInch_ = 96;
  SIZE designClient_{};
  FontDesign formFont_;
  std::optional<COLORREF> formColor_;
  HBRUSH backgroundBrush_ = nullptr;
  std::vector<std::unique_ptr<PageControl>> controls_;
  std::vector<std::pair<FontDesign, HFONT>> fonts_;
  std::vector<PropertyRule> rules_;
  bool eventsSuppressed_ = false;
  bool mayClose_ = false;
  bool aboutAdded_ = false;
  int pendingResult_ = kPageNoResult;
  Text customResult_;
  Text selectedComponent_;
  ComponentTree componentTree_;  // what a Tag 1 tree view shows
  Text targetAtShow_, targetTail_;
  PageControl* watchedMemo_ = nullptr;
  PageControl* watchedRichEdit_ = nullptr;

  HFONT FontFor(const FontDesign& font);
};

}  // namespace quorvex
