#pragma once

class QAbstractButton;
class QWidget;

namespace quillet {

// The keys the desktop's windows answer to, given to a window of this program. Each key works
// anywhere in the window, unless the widget with the keyboard takes that key itself (an editor
// being typed into, a recorder taking a shortcut).
class WindowKeys {
 public:
  // Ctrl+W closes the window, as its close button does: whatever the window asks before it
  // closes is asked.
  static void closeOnCtrlW(QWidget& window);
  // Escape closes the window, as Ctrl+W does. For the windows and popovers that are dismissed.
  static void closeOnEscape(QWidget& window);
  // Return and Enter press `button`, the window's default button, and show it as the default.
  static void pressOnReturn(QWidget& window, QAbstractButton& button);
};

}  // namespace quillet
