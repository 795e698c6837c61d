// Mask edits on a page: the edit keeps its mask's shape while the user
// types, backspaces, deletes, cuts and pastes, and a full mask moves the
// focus on.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "wizard/edit_mask.h"
#include "wizard/page_control_windows.h"

namespace quorvex {

// Takes over the edit's typing for its mask (once; later calls only change
// what a full mask does). onFull runs when a key is released with the
// caret past the last position of the mask.
void AttachEditMask(PageControl& edit, std::function<void()> onFull);

// The focus moves to the control placed directly on the form whose tab order
// follows from's, when it can take it; nothing happens otherwise.
void FocusNextInTabOrder(const std::vector<std::unique_ptr<PageControl>>& controls, const PageControl& from);

}  // namespace quorvex
