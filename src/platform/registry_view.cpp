#include "platform/registry_view.h"

#include "platform/wow64.h"

namespace quorvex {

SelectRegistryView::SelectRegistryView(EngineState& engine)
    : engine_(engine), previous_(engine.registryAccessFlag) {
  engine_.registryAccessFlag = SelectedRegistryAccessFlag(engine.bitness);
}

// Nested views give back the outer one's flag; the outermost view leaves the
// default (ResetRegistryView) because that is what it found.
SelectRegistryView::~SelectRegistryView() { engine_.registryAccessFlag = previous_; }

}  // namespace quorvex
