// The five-button question of the native engine's error and overwrite
// prompts: the message with the prompt's icon, and the buttons Yes, No,
// Cancel, No to All, Yes to All, Yes the default. Escape and the close box
// answer Cancel.
#pragma once

#include <windows.h>

#include "native/native_prompts.h"
#include "platform/text.h"

namespace quorvex {

enum class PromptIcon { Error, Question };

// Shows the dialog modally, owned by owner (may be null), and returns the
// button pressed; Cancel when no dialog could be shown.
PromptButton ShowFiveButtonPrompt(HWND owner, TextView caption, TextView text, PromptIcon icon);

}  // namespace quorvex
