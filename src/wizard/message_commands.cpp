/*
 * Implements the script's message commands. Each reads its parameters, maps codes it does not know
 * to defaults with a trace, and hands a request to the MessageDisplay service taken from the
 * engine's services. Only MessageBox waits for an answer and stores its text in a script variable.
 * In silent mode MessageBox and MessageBalloon return after reading their parameters, while System
 * Tray passes the silent flag on to the display.
 */
#include "wizard/message_commands.h"

#include <algorithm>

#include "commands/command_conventions.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "engine/windows/wizard_caption.h"

namespace quorvex {
namespace {

MessageDisplay& DisplayOf(const CommandContext& context) {
  return context.engine.services.Require<MessageDisplay>(u"message display");
}

}  // namespace

std::optional<MessageIcon> MessageIconOf(int32_t code) {
  if (code < 0 || code > 3) return std::nullopt;
  // Codes map straight onto the enum's order, from Information 0 to Error 3.
  return static_cast<MessageIcon>(code);
}

std::optional<MessageButtons> MessageButtonsOf(int32_t code) {
  if (code < 0 || code > 5) return std::nullopt;
  return static_cast<MessageButtons>(code);
}

TextView MessageResultText(MessageResult result) {
  // The table is indexed by the enum's value, so this order must follow MessageResult; None (0)
  // gives "".
  static constexpr TextView kTexts[] = {u"", u"OK", u"CANCEL", u"ABORT", u"RETRY", u"IGNORE", u"YES", u"NO"};
  const auto index = static_cast<size_t>(result);
  return index < std::size(kTexts) ? kTexts[index] : TextView();
}

int32_t BalloonSeconds(TextView text) {
  int32_t seconds = 10;
  // A failed parse resets the value to 10, and the clamp then keeps it within 10 to 30: "5" gives
  // 10 and "45" gives 30.
  if (!ParseInt32(Text(text), seconds)) seconds = 10;
  return std::clamp<int32_t>(seconds, 10, 30);
}

std::optional<BalloonIcon> BalloonIconOf(int32_t code) {
  if (code < 0 || code > 2) return std::nullopt;
  return static_cast<BalloonIcon>(code);
}

void RunMessageBox(CommandContext& context) {
  MessageRequest request;
  request.title = LocalizedParameter(context, 1, 1);
  request.text = LocalizedParameter(context, 2, 2);
  const int32_t iconCode = NumberParameter(context, 3);
  const int32_t buttonCode = NumberParameter(context, 4);
  if (context.engine.silent) return;  // nobody to ask: the result variable stays as it is

  // Codes the box does not know show an information box with OK, and say so.
  const std::optional<MessageIcon> icon = MessageIconOf(iconCode);
  const std::optional<MessageButtons> buttons = MessageButtonsOf(buttonCode);
  if (!icon || !buttons) {
    context.Trace(u"unknown icon code " + IntToText(iconCode) + u" or button code " + IntToText(buttonCode) +
                  u": an information box with OK is shown");
  }
  request.icon = icon.value_or(MessageIcon::Information);
  request.buttons = buttons.value_or(MessageButtons::Ok);
  // The box's caption is built from the TITLE and ZARPLOGO variables as they stand at the time of
  // the call.
  request.caption = WizardCaption(GetVariable(u"TITLE"), IsTrue(GetVariable(u"ZARPLOGO")));
  const MessageResult result = DisplayOf(context).ShowMessage(request);

  // Parameter 5 is a variable name and is read raw; when it is absent the answer is dropped.
  const Text resultVariable = RawParameter(context, 5);
  if (resultVariable.empty()) return;
  const Text origin = OriginOf(context);
  // The variable is created under this command's origin when missing, so the assignment that
  // follows has a target.
  CreateWhenMissing(resultVariable, origin);
  AssignVariable(resultVariable, MessageResultText(result), origin);
}

void RunMessageBalloon(CommandContext& context) {
  BalloonRequest request;
  request.title = LocalizedParameter(context, 1, 1);
  request.text = LocalizedParameter(context, 2, 2);
  const int32_t iconCode = NumberParameter(context, 3);
  request.seconds = BalloonSeconds(RawParameter(context, 4));
  if (context.engine.silent) return;
  const std::optional<BalloonIcon> icon = BalloonIconOf(iconCode);
  if (!icon) context.Trace(u"unknown icon code " + IntToText(iconCode) + u": an information balloon is shown");
  request.icon = icon.value_or(BalloonIcon::Information);
  request.tip = GetVariable(u"TITLE");
  DisplayOf(context).ShowBalloon(request);
}

void RunSystemTray(CommandContext& context) {
  TrayRequest request;
  // Each flag is set only when its raw parameter equals "TRUE" exactly, as compared here.
  request.hideIntoTray = RawParameter(context, 1) == u"TRUE";
  request.showIcon = RawParameter(context, 2) == u"TRUE";
  request.restore = RawParameter(context, 3) == u"TRUE";
  request.removeIconAndRestore = RawParameter(context, 4) == u"TRUE";
  request.tip = GetVariable(u"TITLE");
  // This call is not skipped when silent: the display then hides or restores the page without
  // showing an icon.
  DisplayOf(context).ApplyTray(request, context.engine.silent);
}

}  // namespace quorvex
