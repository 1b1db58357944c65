#pragma once

#include "platform/appkit/TextField.h"

namespace quillet {

class QLClicklyTextField;

class QLClicklyTextFieldDelegate {
 public:
  virtual ~QLClicklyTextFieldDelegate() = default;
  virtual void clicked(QLClicklyTextField& field) = 0;
};

// A text field that reports a click to its delegate instead of starting to edit: a click never
// places a caret, and the first click into an inactive window counts.
class QLClicklyTextField : public TextField {
  Q_OBJECT

 public:
  static constexpr int kWrappingPadding = 10;

  explicit QLClicklyTextField(QWidget* parent = nullptr);

  QLClicklyTextFieldDelegate* qlDelegate() const { return qlDelegate_; }
  void setQlDelegate(QLClicklyTextFieldDelegate* delegate) { qlDelegate_ = delegate; }

  // A wrapping field asks for room for its whole text; a field that does not wrap, for what every
  // text field asks.
  bool wraps() const { return wraps_; }
  void setWraps(bool wraps);
  QSize sizeHint() const override;
  // The size the text measures in the field's font.
  QSize textSize() const;

  // The layout asks for the size again.
  void textDidChange();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QLClicklyTextFieldDelegate* qlDelegate_ = nullptr;
  bool wraps_ = false;
};

}  // namespace quillet
