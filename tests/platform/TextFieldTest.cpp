/*
 * Checks a text field's size hints against the metrics of its own font, without and then with a
 * frame, so the expected sizes hold for whatever font the machine supplies.
 */
#include "platform/appkit/TextField.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(TextField, AFramelessFieldAsksForItsTextTenWiderAndExactlyAsHigh) {
  const struct {
    QString text;
    int pointSize;
    bool bold;
  } cases[] = {{"", 10, false}, {"Groceries", 10, false}, {"Groceries", 16, true}, {"caf\u00e9 \u2013 notes", 12, false}};
  TextField field;
  field.setFrame(false);
  for (const auto& c : cases) {
    QFont font = field.font();
    font.setPointSize(c.pointSize);
    font.setBold(c.bold);
    field.setFont(font);
    field.setText(c.text);
    const QFontMetrics metrics(font);
    // An empty text has no advance, so that case must come out exactly 10 wide and still one line
    // high.
    const QSize expected(metrics.horizontalAdvance(c.text) + 10, metrics.height());
    EXPECT_EQ(field.sizeHint(), expected) << c.text.toStdString();
    EXPECT_EQ(field.minimumSizeHint(), expected) << c.text.toStdString();
    // The static function has to agree with the widget, so a size can be worked out without making
    // a field.
    EXPECT_EQ(TextField::intrinsicContentSize(font, c.text), expected) << c.text.toStdString();
  }
}

TEST(TextField, AFramedFieldAddsOnlyItsFrameToTheSameRule) {
  TextField field;
  ASSERT_TRUE(field.hasFrame());
  const QFontMetrics metrics(field.font());
  // The hint of the empty field holds all that is not text; subtracting it below leaves just the
  // text's advance.
  const QSize empty = field.sizeHint();
  EXPECT_GE(empty.height(), metrics.height());
  field.setText(QStringLiteral("org.gnome.gedit"));
  EXPECT_EQ(field.sizeHint().width() - empty.width(), metrics.horizontalAdvance(field.text()))
      << "the frame around the text stays the same; only the text's width is added";
  EXPECT_EQ(field.sizeHint().height(), empty.height());
}

}  // namespace
}  // namespace quillet
