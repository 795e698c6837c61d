// "Display Dialog", "Hide Dialog" and "Wizard Loop": pages put on screen and
// taken away, and the wizard's stepping between them. Inside a wizard the
// runner does not walk the lines: Next moves to the following page, Back to
// the one before, and Cancel (or Back on the first page) leaves at the
// wizard's "End", passing over every line in between.
#pragma once

#include <cstdint>

#include "engine/command_context.h"
#include "engine/runner_services.h"
#include "engine/runner_state.h"
#include "engine/script/script_image.h"
#include "wizard/wizard_pages.h"

namespace quorvex {

// The text a result variable receives for a page result.
Text PageResultText(const PageOutcome& outcome);

class WizardNavigation final : public WizardSteps {
 public:
  // pages may be null (a silent run shows nothing).
  WizardNavigation(const ScriptImage& image, WizardPages* pages) : image_(image), pages_(pages) {}

  void DisplayDialog(CommandContext& context);
  void HideDialog();
  void EnterWizard(RunnerState& state);

  bool AdvanceInWizard(RunnerState& state) override;
  bool ProgressPageUp() override { return currentWindow_ != 0; }
  void ShowProgress(TextView text, int32_t position) override;

  int32_t Direction() const { return direction_; }

 private:
  PageOutcome Show(CommandContext& context, TextView key, bool wait);
  bool IsLine(size_t line, TextView command) const;
  // The first "End" after line that is not commented out; LineCount when
  // there is none.
  size_t EndAfter(size_t line) const;
  void LeaveAt(RunnerState& state, size_t endLine);

  const ScriptImage& image_;
  WizardPages* pages_;
  int32_t direction_ = 1;
  Text lastPageKey_;
  Text pageToUnbind_;
  intptr_t currentWindow_ = 0;
};

void RunDisplayDialog(CommandContext& context);
void RunHideDialog(CommandContext& context);
void RunWizardLoop(CommandContext& context);

}  // namespace quorvex
