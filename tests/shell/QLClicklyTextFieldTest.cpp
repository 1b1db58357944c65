#include "shell/QLClicklyTextField.h"

#include <QTest>
#include <gtest/gtest.h>

#include "platform/appkit/TextField.h"

namespace quillet {
namespace {

struct CountingDelegate : QLClicklyTextFieldDelegate {
  int clicks = 0;
  void clicked(QLClicklyTextField&) override { ++clicks; }
};

TEST(QLClicklyTextFieldTest, AClickGoesToTheDelegateAndNeverPlacesACaret) {
  QLClicklyTextField field;
  field.setText(QStringLiteral("Helvetica 14.0 pt"));
  field.setCursorPosition(0);
  field.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
  CountingDelegate delegate;

  // Without a delegate a click is ignored.
  QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(40, 5));
  EXPECT_EQ(field.cursorPosition(), 0);

  field.setQlDelegate(&delegate);
  QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(40, 5));
  QTest::mouseDClick(&field, Qt::LeftButton, {}, QPoint(60, 5));
  // A double click arrives as a press, then the double click in place of the second press.
  EXPECT_EQ(delegate.clicks, 2) << "the second click of a double click counts";
  EXPECT_EQ(field.cursorPosition(), 0);
  EXPECT_FALSE(field.hasSelectedText());
}

TEST(QLClicklyTextFieldTest, AWrappingFieldAsksForItsTextPlusTenPointsEachWay) {
  QLClicklyTextField field;
  field.setText(QStringLiteral("Helvetica 14.0 pt"));
  field.setWraps(true);
  EXPECT_EQ(field.sizeHint(), field.textSize() + QSize(10, 10));
  // The layout hears of a longer text.
  const QSize before = field.sizeHint();
  field.setText(QStringLiteral("DejaVu Sans Condensed Bold Oblique 14.0 pt"));
  EXPECT_GT(field.sizeHint().width(), before.width());
  EXPECT_EQ(field.sizeHint(), field.textSize() + QSize(10, 10));
  field.setWraps(false);
  TextField plain;
  plain.setText(field.text());
  EXPECT_EQ(field.sizeHint(), plain.sizeHint()) << "a field that does not wrap asks what every text field asks";
}

}  // namespace
}  // namespace quillet
