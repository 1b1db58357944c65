#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace quillet {

// Where the program's windows and popovers appear. The arithmetic is pure, so that it can be tried
// for any screen layout; the rest reads the screens and the pointer and moves the widget.
class WindowPlacement {
 public:
  // A window's frame centred in `workArea`. A frame larger than the area keeps its top-left corner
  // in the area, so that its title bar can still be reached.
  static QRect centredFrame(QSize frame, const QRect& workArea);
  // The top-left corner of a popover of `size` beside `anchor` (global coordinates): to the right of
  // the anchor and vertically centred on it, but never past the right edge of `window` (the window
  // the anchor is in), so that it does not hang over other programs; and always inside `workArea`.
  static QPoint popoverOrigin(QSize size, const QRect& anchor, const QRect& window, const QRect& workArea);

  // The work area (the screen less the panels) of the screen the pointer is on; of the primary
  // screen when the pointer is on none.
  static QRect workAreaUnderPointer();
  // The work area of the screen that holds most of `window`.
  static QRect workAreaOf(const QWidget& window);

  // Before a window is shown the first time: centred in the work area of the screen the pointer is
  // on. A window already placed (by this or by the program) stays where it is, so that a window
  // shown again opens where the user left it.
  static void placeNewWindow(QWidget& window);
  // Shows the window in front with the keyboard; the first time, placed as a new window.
  static void bringToFront(QWidget& window);
  // Moves the popover beside `anchor`, a widget in another window.
  static void placePopover(QWidget& popover, const QWidget& anchor);
};

}  // namespace quillet
