// What a command waiting for a worker needs from the wizard: the windows to
// wake and the cancelled message. The wizard provides it in the engine's
// services (engine_services.h); without one the wait wakes on its own and
// shows nothing.
#pragma once

namespace quorvex {

// The wizard side of a command that waits for a worker.
class WaitingDisplay {
 public:
  virtual ~WaitingDisplay() = default;
  // The window of the page that is up and the application window, null when
  // there is none; workers post WM_NULL to them so a waiting loop wakes.
  // Window handles, kept opaque here so the command rules stay portable.
  virtual void* PageWindow() = 0;
  virtual void* ApplicationWindow() = 0;
  // Shows the message "Setup cancelled" with the wizard caption and an
  // error icon.
  virtual void ShowSetupCancelled() = 0;
};

}  // namespace quorvex
