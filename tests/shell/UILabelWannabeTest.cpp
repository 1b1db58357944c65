/*
 * Checks that both label factories return bare, unselectable labels without a parent, each with
 * its own font and text colour.
 */
#include "shell/UILabelWannabe.h"

#include <QApplication>
#include <gtest/gtest.h>


namespace quillet {
namespace {

TEST(UILabelWannabeTest, LabelsArePlainTextInTheirFontAndColour) {
  const QFont font(QStringLiteral("DejaVu Sans"), 9);
  const auto plain = UILabelWannabe::labelWithFont(font, QColor(Qt::red));
  const auto prefs = UILabelWannabe::qlPrefsLabel();
  for (const QLabel* label : {plain.get(), prefs.get()}) {
    EXPECT_EQ(label->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction) << "not selectable";
    EXPECT_FALSE(label->autoFillBackground());
    // Without a parent the returned smart pointer is the sole owner; a parent would delete the
    // label as well.
    EXPECT_FALSE(label->parent());
  }
  EXPECT_EQ(plain->font(), font);
  EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(prefs->font().family(), QApplication::font().family());
  EXPECT_EQ(prefs->font().pointSizeF(), 13);
  // Compared through rgb(), which leaves the alpha value out.
  EXPECT_EQ(prefs->palette().color(QPalette::WindowText).rgb(), QColor(0xDD, 0xE9, 0xFF).rgb());
}

}  // namespace
}  // namespace quillet
