#pragma once

#include <QWidget>

#include "platform/appkit/WindowPlacement.h"

namespace quillet {

// What the application delegate asks of a window it owns, other than the browser and the note
// window: to be shown, and for the splash window, to hear about a click in another application.
class ShellWindowController {
 public:
  virtual ~ShellWindowController() = default;
  virtual void showWindow() = 0;
  // The splash window goes away at a click in another application; other windows ignore clicks.
  virtual void handleGlobalMouseDown() {}
  // Asked before the user's Quit ends the application: a window holding unsaved work asks the user
  // what to do with it. False keeps the application running.
  virtual bool mayQuit() { return true; }

 protected:
  // Shown again, a window that is already open comes to the front.
  static void bringToFront(QWidget& window) { WindowPlacement::bringToFront(window); }
};

}  // namespace quillet
