// A tree view showing the nodes it was designed with.
#pragma once

#include "wizard/page_control_windows.h"

namespace quorvex {

// Fills the tree from its design nodes, each text expanded, the first time;
// later bindings re-expand the texts in place, so the user's selection and
// the expanded branches stay as they were.
void ShowDesignTreeNodes(PageControl& tree);

}  // namespace quorvex
