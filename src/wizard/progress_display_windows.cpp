// The progress display on the page that is up: Tag 1 bars and gauges show
// the workers' range and position (a marquee for PROGRESSMODE "MARQUEE"),
// Tag 100 ones the variable their Hint names on a 0-100 scale, Tag 1 texts
// the progress text; the taskbar button follows. Values are assigned only
// when they change, so a refresh every second does not flicker.
#include "wizard/wizard_pages_windows.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "platform/wide_text.h"
#include "wizard/page_captions_windows.h"
#include "wizard/taskbar_alert.h"

namespace quorvex {
namespace {

// Text that does not parse gives the fallback.
int64_t IntegerOf(TextView text, int64_t fallback) {
  int64_t value = 0;
  return ParseInt64(text, value) ? value : fallback;
}

void SetBarState(HWND bar, TaskbarState state) {
  // Indeterminate and Normal both map to the normal bar state. The state is sent only when it
  // differs from the current one.
  const WPARAM native = state == TaskbarState::Error ? PBST_ERROR : state == TaskbarState::Paused ? PBST_PAUSED : PBST_NORMAL;
  if (static_cast<WPARAM>(SendMessageW(bar, PBM_GETSTATE, 0, 0)) != native) SendMessageW(bar, PBM_SETSTATE, native, 0);
}

void SetMarquee(HWND bar, bool on) {
  const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
  const bool marquee = (style & PBS_MARQUEE) != 0;
  // The style and the animation change only on a switch. The 40 is the milliseconds between
  // marquee steps.
  if (marquee == on) return;
  SetWindowLongPtrW(bar, GWL_STYLE, on ? (style | PBS_MARQUEE) : (style & ~static_cast<LONG_PTR>(PBS_MARQUEE)));
  SendMessageW(bar, PBM_SETMARQUEE, on ? TRUE : FALSE, on ? 40 : 0);
}

void SetRangeAndPosition(HWND bar, int64_t minimum, int64_t maximum, int64_t position) {
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  // The current range is read and reassigned only when it differs, so a refresh with the same
  // values does not flicker the bar.
  if (range.iHigh != maximum || range.iLow != minimum) {
    SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
  }
  if (SendMessageW(bar, PBM_GETPOS, 0, 0) != position) SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void SetTextWhenChanged(HWND window, TextView text) {
  const int length = GetWindowTextLengthW(window);
  std::wstring current(static_cast<size_t>(length) + 1, L'\0');
  // Cut back to the characters actually copied, so the comparison sees the text without the
  // trailing zero.
  current.resize(static_cast<size_t>(GetWindowTextW(window, current.data(), length + 1)));
  if (FromWide(current) != text) SetWindowTextW(window, Wide(Text(text)));
}

void ShowOnTaskbar(WindowsTaskbar& taskbar, HWND window, const ProgressReading& scaled) {
  const TaskbarState state = TaskbarStateOf(GetVariable(u"PROGRESSMODE"));
  // An indeterminate taskbar shows only the state, with no value.
  if (state == TaskbarState::Indeterminate) {
    taskbar.ShowState(window, TaskbarState::Indeterminate);
    return;
  }
  taskbar.ShowState(window, TaskbarState::Normal);
  // When enabled, the custom percent and maximum replace the workers' reading. They must be a
  // non-negative percent and a positive maximum, or the taskbar value is left as it was.
  if (EqualsIgnoreCase(GetVariable(u"CUSTOM_TASKBAR_PROGRESS_ENABLED"), u"TRUE")) {
    int64_t percent = 0, maximum = 0;
    if (ParseInt64(GetVariable(u"CUSTOM_TASKBAR_PROGRESS_PERCENT"), percent) &&
        ParseInt64(GetVariable(u"CUSTOM_TASKBAR_PROGRESS_MAX"), maximum) && percent >= 0 && maximum > 0) {
      taskbar.ShowValue(window, static_cast<uint64_t>(percent), static_cast<uint64_t>(maximum));
    }
  } else if (scaled.maximum > 0 && scaled.position >= 0) {
    taskbar.ShowValue(window, static_cast<uint64_t>(scaled.position), static_cast<uint64_t>(scaled.maximum));
  }
  // Error and Paused are applied after the value, so the button shows the value in that colour.
  if (state == TaskbarState::Error || state == TaskbarState::Paused) taskbar.ShowState(window, state);
}

void ShowOnControls(TPoolTemplate& page, const ProgressReading& scaled) {
  const TaskbarState mode = TaskbarStateOf(ExpandVariables(GetVariable(u"PROGRESSMODE")));
  for (const auto& control : page.Controls()) {
    const PageControl& c = *control;
    // The control named cmpFormDesigner is skipped.
    if (EqualsIgnoreCase(c.name, u"cmpFormDesigner")) continue;
    const HWND window = c.ValueWindow();
    if ((c.Is(ControlKind::StaticText) || c.Is(ControlKind::GlowLabel)) && c.tag == 1) {
      SetTextWhenChanged(window, scaled.text);
    } else if (c.Is(ControlKind::ProgressBar) || c.Is(ControlKind::Gauge)) {
      if (c.tag == 1) {
        // Only progress bars go marquee; a gauge keeps showing its range.
        const bool marquee = mode == TaskbarState::Indeterminate && c.Is(ControlKind::ProgressBar);
        SetMarquee(window, marquee);
        if (marquee) continue;
        SetBarState(window, mode);
        // A range the control cannot take shows full progress.
        if (scaled.maximum < scaled.minimum) {
          SetRangeAndPosition(window, 0, 100, 100);
        } else {
          // The position is clamped into the range. With minimum 0, maximum 100 and position 150,
          // the bar shows 100.
          SetRangeAndPosition(window, scaled.minimum, scaled.maximum,
                              std::clamp(scaled.position, scaled.minimum, scaled.maximum));
        }
      } else if (c.tag == 100) {
        // The variable named by the Hint drives the bar; a value that is not a number shows 0. For
        // example, 250 is clamped to 100.
        const int64_t value = IntegerOf(GetVariable(VariableNameOf(c.hint).empty() ? c.hint : VariableNameOf(c.hint)), 0);
        SetRangeAndPosition(window, 0, 100, std::clamp<int64_t>(value, 0, 100));
      }
    }
  }
}

}  // namespace

bool WindowsWizardPages::UpdateProgressDisplay(TextView text, bool forwardCancel, int64_t minimum, int64_t maximum,
                                               int64_t position) {
  // The cancel answer is read, and forwarded when asked, even in a silent run, so workers still
  // learn of a cancel.
  const bool cancelled = ReadCancel(forwardCancel);
  if (engine_.silent) return cancelled;
  ProgressReading reading{Text(text), minimum, maximum, position};
  // Only the exact marker text pulls the reserved variables. Any other text is shown as passed,
  // with the given range and position.
  if (text == kProgressFromWorker) ReadWorkerProgress(reading);
  TPoolTemplate* page = CurrentPage();
  if (page == nullptr) return cancelled;
  const ProgressReading scaled = ScaledForControls(reading);
  ShowOnTaskbar(taskbar_, page->Handle(), scaled);
  ShowOnControls(*page, scaled);
  RefreshPageCaptions(*page);
  // Rules run last, so they see the values just written to the controls.
  page->ApplyRules();
  return cancelled;
}

}  // namespace quorvex
