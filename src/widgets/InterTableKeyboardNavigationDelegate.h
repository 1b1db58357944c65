#pragma once

namespace quillet {

// Receives the left and right arrow keys of a browser table, to move the focus to the table
// beside it.
class InterTableKeyboardNavigationDelegate {
 public:
  virtual ~InterTableKeyboardNavigationDelegate() = default;
  virtual void leftArrow() = 0;
  virtual void rightArrow() = 0;
};

}  // namespace quillet
