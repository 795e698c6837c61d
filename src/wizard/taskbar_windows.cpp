/*
 * Drives the taskbar button through ITaskbarList3, which Available creates on its first call. COM
 * is set up, then the list is created and initialised, and it is dropped if HrInit fails. Creation
 * is tried once only.
 */
#include "wizard/taskbar_windows.h"

namespace quorvex {

bool WindowsTaskbar::Available() {
  if (!tried_) {
    tried_ = true;
    com_.emplace();
    if (com_->Usable() &&
        SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, list_.Slot()))) {
      if (FAILED(list_->HrInit())) list_ = ComReference<ITaskbarList3>();
    }
  }
  return static_cast<bool>(list_);
}

void WindowsTaskbar::ShowState(HWND window, TaskbarState state) {
  if (window == nullptr || !Available()) return;
  // Indexed by TaskbarState, so its order must follow the enum's.
  static constexpr TBPFLAG kFlags[] = {TBPF_NORMAL, TBPF_INDETERMINATE, TBPF_ERROR, TBPF_PAUSED};
  list_->SetProgressState(window, kFlags[static_cast<size_t>(state)]);
}

void WindowsTaskbar::ShowValue(HWND window, uint64_t value, uint64_t maximum) {
  if (window == nullptr || !Available()) return;
  list_->SetProgressValue(window, value, maximum);
}

}  // namespace quorvex
