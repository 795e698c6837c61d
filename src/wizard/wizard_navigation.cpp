#include "wizard/wizard_navigation.h"

#include "engine/dialog_service.h"
#include "engine/engine_error.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

constexpr TextView kDisplayDialog = u"Display Dialog";
constexpr TextView kWizardLoop = u"Wizard Loop";
constexpr TextView kEnd = u"End";

WizardNavigation& NavigationOf(const CommandContext& context) {
  return context.engine.services.Require<WizardNavigation>(u"wizard");
}

bool InWizard(const CommandContext& context) {
  return context.engine.runner != nullptr && context.engine.runner->block.inWizard;
}

// Parameter 4 names the condition variable, bare or as $NAME$; the page is
// passed over when the variable's truth equals that of parameter 6.
// How many parameters the line carries: the items after its key up to the
// next line's key or the end of its list.
int ParameterCount(const ScriptImage& image, TextView lineKey) {
  for (const HashedTextList& list : image.ParameterLists) {
    const int keyIndex = list.IndexOf(lineKey);
    if (keyIndex < 0) continue;
    size_t item = static_cast<size_t>(keyIndex) + 1;
    while (item < list.Size() && image.LineKeys.IndexOf(list[item]) < 0) ++item;
    return static_cast<int>(item - static_cast<size_t>(keyIndex) - 1);
  }
  return 0;
}

// Parameters a line leaves out at its end read as "" (reading past them
// would give the next line's, or leave the list on the script's last line).
Text OptionalParameter(const CommandContext& context, int n) {
  return n <= ParameterCount(context.image, context.lineKey) ? context.Parameter(n) : Text();
}

bool ConditionSkipsPage(const CommandContext& context) {
  const Text condition = OptionalParameter(context, 4);
  if (condition.empty()) return false;
  const Text name = VariableNameOf(condition);
  const Text value = GetVariable(name.empty() ? condition : name);
  return IsTrue(value) == IsTrue(OptionalParameter(context, 6));
}

}  // namespace

Text PageResultText(const PageOutcome& outcome) {
  switch (outcome.result) {
    case kResultNotModal:
      return u"NOTMODAL";
    case kResultCancel:
      return u"CANCEL";
    case kResultNext:
      return u"NEXT";
    case kResultBack:
      return u"BACK";
    case kResultCustom:
      return UpperText(outcome.custom);
    default:
      // A page closed in a way the wizard does not know is treated by
      // scripts as not finished, never as a Next.
      return u"CANCEL";
  }
}

PageOutcome WizardNavigation::Show(CommandContext& context, TextView key, bool wait) {
  // A silent run has no one to ask: a waiting page answers Next at once and
  // a page left up returns at once, with no window.
  if (context.engine.silent) return PageOutcome{wait ? kResultNext : kResultNotModal, 0, {}};
  if (pages_ == nullptr) throw EEngineError(u"No wizard pages are available to this engine");
  return pages_->ShowDialog(key, wait);
}

void WizardNavigation::DisplayDialog(CommandContext& context) {
  if (ConditionSkipsPage(context)) return;
  const Text key = IntToText(static_cast<int64_t>(context.lineIndex));
  lastPageKey_ = key;
  DialogService* dialogs = context.engine.services.Find<DialogService>();
  if (!pageToUnbind_.empty()) {
    if (dialogs != nullptr) dialogs->UnbindDialog(pageToUnbind_);
    pageToUnbind_.clear();
  }
  if (dialogs != nullptr) dialogs->BindDialog(key);

  const bool inWizard = InWizard(context);
  PageOutcome outcome;
  if (inWizard) {
    outcome = Show(context, key, true);
    pageToUnbind_ = key;
  } else if (IsTrue(OptionalParameter(context, 3))) {
    outcome = Show(context, key, true);
    currentWindow_ = 0;
    AssignVariable(u"WINDOWHANDLE", u"0", kDisplayDialog);
    pageToUnbind_ = key;
  } else {
    outcome = Show(context, key, false);
    currentWindow_ = outcome.window;
    AssignVariable(u"WINDOWHANDLE", IntToText(static_cast<int64_t>(outcome.window)), kDisplayDialog);
    outcome.result = kResultNotModal;
  }

  if (const Text variable = OptionalParameter(context, 2); !variable.empty()) {
    const Text origin = Text(kDisplayDialog) + u" Action";
    if (!VariableExists(variable)) SetVariable(variable, u"", origin);
    AssignVariable(variable, PageResultText(outcome), origin);
  }
  if (inWizard) {
    if (outcome.result == kResultCancel) direction_ = 0;
    if (outcome.result == kResultNext) direction_ = 1;
    if (outcome.result == kResultBack) direction_ = -1;
  }
}

void WizardNavigation::HideDialog() {
  if (pages_ != nullptr) pages_->HideCurrentDialog();
  if (!lastPageKey_.empty()) {
    pageToUnbind_ = lastPageKey_;
    lastPageKey_.clear();
  }
  currentWindow_ = 0;
  AssignVariable(u"WINDOWHANDLE", u"0", u"Hide Dialog");
}

void WizardNavigation::EnterWizard(RunnerState& state) {
  state.block.inWizard = true;
  direction_ = 1;
}

void WizardNavigation::ShowProgress(TextView text, int32_t position) {
  if (pages_ != nullptr) pages_->ShowProgress(text, position);
}

bool WizardNavigation::IsLine(size_t line, TextView command) const {
  return !image_.IsCommentedOut(line) && image_.Commands[line] == command;
}

size_t WizardNavigation::EndAfter(size_t line) const {
  for (size_t next = line + 1; next < image_.LineCount(); ++next) {
    if (IsLine(next, kEnd)) return next;
  }
  return image_.LineCount();
}

// The "End" runs next and closes the wizard, not an "If" around it; with no
// "End" left the run goes past its last line.
void WizardNavigation::LeaveAt(RunnerState& state, size_t endLine) {
  state.programCounter = endLine + 1;
  state.block.inWizard = false;
  state.block.justLeftWizard = endLine < image_.LineCount();
}

// The scans do not count nesting: the first "End" met ends the wizard.
bool WizardNavigation::AdvanceInWizard(RunnerState& state) {
  const size_t lineCount = image_.LineCount();
  if (state.programCounter == 0 || state.programCounter > lineCount) return false;
  const size_t current = state.programCounter - 1;
  if (direction_ == 0) {
    LeaveAt(state, EndAfter(current));
    return true;
  }
  size_t line = current;
  for (;;) {
    if (direction_ > 0 ? line + 1 >= lineCount : line == 0) {
      // Past the script's edge: forward ends the run, backward leaves at the
      // wizard's "End" as Back on its first page does.
      LeaveAt(state, direction_ > 0 ? lineCount : EndAfter(current));
      return true;
    }
    line = direction_ > 0 ? line + 1 : line - 1;
    if (IsLine(line, kEnd)) {
      LeaveAt(state, line);
      return true;
    }
    if (IsLine(line, kWizardLoop)) {
      LeaveAt(state, EndAfter(line));
      return true;
    }
    if (IsLine(line, kDisplayDialog)) {
      state.programCounter = line + 1;
      return true;
    }
  }
}

void RunDisplayDialog(CommandContext& context) { NavigationOf(context).DisplayDialog(context); }

void RunHideDialog(CommandContext& context) { NavigationOf(context).HideDialog(); }

void RunWizardLoop(CommandContext& context) {
  if (context.engine.runner == nullptr) return;
  NavigationOf(context).EnterWizard(*context.engine.runner);
}

}  // namespace quorvex
