// How the engine talks to the user outside its pages: message boxes, tray
// balloons and the tray icon. The commands ("MessageBox", "MessageBalloon",
// "System Tray") hold the rules; a display service shows what they ask for
// (on Windows a task dialog and the notification area), so the rules stay
// portable and are tested without a screen.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace quorvex {

enum class MessageIcon : uint8_t { Information, Question, Warning, Error };
enum class MessageButtons : uint8_t { AbortRetryIgnore, Ok, OkCancel, RetryCancel, YesNo, YesNoCancel };

// The button a message box was closed with, by its number in the results
// the script sees (1 "OK" … 7 "NO"); None when no box could be shown.
enum class MessageResult : uint8_t { None = 0, Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct MessageRequest {
  Text caption;  // the wizard caption
  Text title;    // the heading above the text
  Text text;
  MessageIcon icon = MessageIcon::Information;
  MessageButtons buttons = MessageButtons::Ok;
};

enum class BalloonIcon : uint8_t { Information, Warning, Error };

struct BalloonRequest {
  Text title;
  Text text;
  BalloonIcon icon = BalloonIcon::Information;
  int32_t seconds = 10;  // 10 to 30
  Text tip;              // the tray icon's hint: the product's title
};

// What "System Tray" asks for, each done in this order when set.
struct TrayRequest {
  bool hideIntoTray = false;
  bool showIcon = false;
  bool restore = false;
  bool removeIconAndRestore = false;
  Text tip;  // the tray icon's hint: the product's title
};

class MessageDisplay {
 public:
  virtual ~MessageDisplay() = default;
  // Shows the box (owned by the page on screen, when there is one) and
  // waits for the user's answer.
  virtual MessageResult ShowMessage(const MessageRequest& request) = 0;
  virtual void ShowBalloon(const BalloonRequest& request) = 0;
  // silent: the icon is never shown, only the page is hidden or restored.
  virtual void ApplyTray(const TrayRequest& request, bool silent) = 0;
  // The page was hidden into the tray and not restored since.
  virtual bool MinimisedToTray() const = 0;
};

}  // namespace quorvex
