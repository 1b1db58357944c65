#pragma once

namespace quillet {

// What the application delegate asks of a window it owns, other than the browser and the note
// window: to be shown, and for the splash window, to hear about a click anywhere.
class ShellWindowController {
 public:
  virtual ~ShellWindowController() = default;
  virtual void showWindow() = 0;
  // The splash window goes away at a click anywhere; other windows ignore clicks.
  virtual void handleGlobalMouseDown() {}
};

}  // namespace quillet
