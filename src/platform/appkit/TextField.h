#pragma once

#include <QLineEdit>
#include <QSize>

class QFont;
class QString;

namespace quillet {

// The line edit every text field of the application is made of. It asks for the size of its
// text in its font, 10 pixels wider and exactly as high as the text, plus only the frame and
// margins it draws around the text (none for a frameless field); it asks again whenever its text
// or font change.
class TextField : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr int kWidthAddition = 10;

  // The rule on its own, for labels and for layouts that measure a text themselves.
  static QSize intrinsicContentSize(const QFont& font, const QString& text);

  explicit TextField(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void changeEvent(QEvent* event) override;
};

}  // namespace quillet
