// What the wizard's navigation needs from the screen: a page shown (waiting
// for the user or left up while the script goes on), the page taken down,
// and progress drawn on a page that is up. The Windows wizard implements it
// with real windows; silent runs have none.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace quorvex {

// Page results the navigation reads: what a waiting page answered.
inline constexpr int32_t kResultNotModal = 0;
inline constexpr int32_t kResultCancel = 2;
inline constexpr int32_t kResultNext = 6;
inline constexpr int32_t kResultBack = 7;
inline constexpr int32_t kResultCustom = 12;

struct PageOutcome {
  int32_t result = kResultNotModal;
  intptr_t window = 0;  // the page's window when it was shown without waiting
  Text custom;          // the clicked control's name for kResultCustom
};

class WizardPages {
 public:
  virtual ~WizardPages() = default;
  // Shows the bound page of key. With wait, returns once the user has
  // answered; otherwise at once, with the page's window. A page that cannot
  // be made throws EEngineError naming why.
  virtual PageOutcome ShowDialog(TextView key, bool wait) = 0;
  // Takes down the page of the current key, when there is one.
  virtual void HideCurrentDialog() = 0;
  // The script's own progress (0-100 and a text) on the page that is up.
  virtual void ShowProgress(TextView text, int32_t position) = 0;
};

}  // namespace quorvex
