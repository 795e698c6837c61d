// Captions of a page re-expanded from their design templates while it is up,
// as each progress refresh does.
#pragma once

namespace quorvex {

class TPoolTemplate;

// Labels, static texts and glow labels (other than the progress text),
// panels, tab sheets and buttons take their template's current expansion
// (translated when a language is active); a caption is set only when it
// changed, so a refresh every second does not flicker.
void RefreshPageCaptions(TPoolTemplate& page);

}  // namespace quorvex
