#pragma once

namespace quillet {

// The owner of a formatting bar: told which of its six buttons was clicked.
class ButtonBarViewDelegate {
 public:
  virtual ~ButtonBarViewDelegate() = default;
  virtual void boldButtonClicked() = 0;
  virtual void italicButtonClicked() = 0;
  virtual void bulletedListButtonClicked() = 0;
  virtual void numberedListButtonClicked() = 0;
  virtual void todoListButtonClicked() = 0;
  virtual void settingsButtonClicked() = 0;
};

}  // namespace quillet
