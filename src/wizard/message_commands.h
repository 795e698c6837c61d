// "MessageBox", "MessageBalloon" and "System Tray": the script's message
// boxes, tray balloons and tray icon, shown through the MessageDisplay
// service (message_display.h).
#pragma once

#include <optional>

#include "engine/command_context.h"
#include "wizard/message_display.h"

namespace quorvex {

// Icon codes 0-3 and button codes 0-5 of "MessageBox"; nothing for any
// other number.
std::optional<MessageIcon> MessageIconOf(int32_t code);
std::optional<MessageButtons> MessageButtonsOf(int32_t code);
// "OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"; "" for None.
TextView MessageResultText(MessageResult result);
// The balloon's time in seconds: the integer, 10 when the text is not one,
// then kept within 10 to 30.
int32_t BalloonSeconds(TextView text);
// Icon codes 0-2 of "MessageBalloon"; nothing for any other number.
std::optional<BalloonIcon> BalloonIconOf(int32_t code);

void RunMessageBox(CommandContext& context);
void RunMessageBalloon(CommandContext& context);
void RunSystemTray(CommandContext& context);

}  // namespace quorvex
