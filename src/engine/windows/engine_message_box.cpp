/*
 * Wraps MessageBoxW for the engine's message boxes, converting both texts to wide strings and
 * always raising the box to the foreground.
 */
#include "engine/windows/engine_message_box.h"

#include "platform/wide_text.h"

namespace quorvex {

int ShowEngineMessageBox(HWND owner, TextView text, TextView caption, UINT flags) {
  const Text message(text);
  const Text title(caption);
  // With no owner, task modality still disables this thread's other top-level windows while the
  // box is up.
  const UINT modality = owner == nullptr ? MB_TASKMODAL : MB_APPLMODAL;
  return MessageBoxW(owner, Wide(message), Wide(title), flags | modality | MB_SETFOREGROUND);
}

}  // namespace quorvex
