#include "platform/registry_view.h"

#include "platform/wow64.h"

namespace quorvex {

SelectRegistryView::SelectRegistryView(BitnessView& view) : view_(view), previous_(view.registryAccessFlag) {
  view_.registryAccessFlag = SelectedRegistryAccessFlag(view.mode);
}

// Nested views give back the outer one's flag; the outermost view leaves the
// default (ResetRegistryView) because that is what it found.
SelectRegistryView::~SelectRegistryView() { view_.registryAccessFlag = previous_; }

}  // namespace quorvex
