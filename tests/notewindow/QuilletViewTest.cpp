#include "notewindow/QuilletView.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include "notewindow/ButtonBarView.h"
#include "notewindow/CustomTextView.h"
#include "notewindow/NoteContextFixture.h"
#include "notewindow/TitleView.h"

namespace quillet::test {
namespace {

class QuilletViewTest : public NoteContextFixture {};

// Allows 8 steps per channel, because the samples lie 5 pixels inside the edge. In a straight
// blend over 250 pixels that is about 2 percent of the way, or some 5 steps of 255.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

TEST_F(QuilletViewTest, StacksBarEditorAndTitleStrip) {
  QuilletView view(h.center);
  ASSERT_NE(view.buttonBarView(), nullptr);
  EXPECT_EQ(view.buttonBarView()->delegate(), nullptr);
  EXPECT_EQ(view.textView()->parentWidget(), &view);
  EXPECT_EQ(view.titleView()->parentWidget(), &view);
  EXPECT_EQ(view.textView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(view.textView()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded) << "hidden while the text fits";

  view.show();
  for (const QSize size : {QSize(250, 250), QSize(301, 420)}) {
    view.resize(size);
    // Delivers events still waiting after the resize, so that the geometry below is the final one.
    QCoreApplication::sendPostedEvents();
    const QRect bar = view.buttonBarView()->geometry();
    const QRect text = view.textView()->geometry();
    const QRect title = view.titleView()->geometry();
    EXPECT_EQ(bar.top(), 10);
    EXPECT_EQ(bar.left(), 5);
    EXPECT_EQ(bar.width(), size.width()) << "as wide as the note, so 5 past its right edge";
    EXPECT_EQ(title.height(), 50);
    // QRect's bottom() is the last row inside, one less than top plus height: in a height of 250
    // the strip covers rows 200 to 249.
    EXPECT_EQ(title.bottom(), size.height() - 1);
    EXPECT_EQ(title.width(), size.width());
    EXPECT_EQ(text.left(), 15);
    // right() is the last column inside as well. At width 250 it is 234, and 249 - 234 leaves the
    // margin of 15.
    EXPECT_EQ(size.width() - 1 - text.right(), 15);
    EXPECT_EQ(text.top(), bar.bottom() + 1);
    EXPECT_EQ(text.bottom() + 1, title.top());
  }
}

// Collapsed to its strip, the note keeps its top: the bar; nothing is drawn over it. Expanded
// again, the title strip is back.
TEST_F(QuilletViewTest, ACollapsedNoteShowsOnlyTheBarAndExpandedTheTitleStripIsBack) {
  QuilletView view(h.center);
  view.show();
  for (const int height : {50, 99, 260}) {
    view.resize(250, height);
    QCoreApplication::sendPostedEvents();
    const bool tall = height >= 100;
    const QRect bar = view.buttonBarView()->geometry();
    EXPECT_EQ(bar, QRect(5, 10, 250, 40)) << height;
    EXPECT_EQ(view.titleView()->isVisible(), tall) << height;
    if (!tall) continue;
    EXPECT_FALSE(view.titleView()->geometry().intersects(bar)) << height;
    EXPECT_EQ(view.titleView()->geometry().bottom(), height - 1);
  }
}

TEST_F(QuilletViewTest, ThemeColoursTextCaretTitleAndGradient) {
  QuilletView view(h.center);
  view.resize(250, 250);
  // Two themes in turn, so the second round shows that old colours are replaced.
  for (const QLTheme& theme : {QLTheme::greenTheme(), QLTheme::yellowTheme()}) {
    themes.setCurrentTheme(theme);
    view.applyTheme();
    EXPECT_EQ(view.textView()->palette().color(QPalette::Text), theme.textColor);
    EXPECT_EQ(view.textView()->typingAttributes().foregroundColor, theme.textColor);
    EXPECT_EQ(view.titleView()->titleLabel()->palette().color(QPalette::WindowText), theme.textColor);
    EXPECT_EQ(view.buttonBarView()->boldButton()->image(), theme.boldButtonImage().value_or(QImage()));

    // Must come before the painted colours are read, since they are recorded while painting.
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(view.paintedTopColor(), theme.gradientStartColor);
    EXPECT_EQ(view.paintedBottomColor(), theme.backgroundColor);
    // The start colour is at the top edge whatever the height (sampled where no part covers it).
    const int x = shot.width() - 3;
    // Row 5 lies above the button bar, which starts at row 10.
    EXPECT_TRUE(near(shot.pixelColor(x, 5), theme.gradientStartColor)) << theme.name.toStdString();
    EXPECT_TRUE(near(shot.pixelColor(x, shot.height() - 5), theme.backgroundColor)) << theme.name.toStdString();
  }
}

TEST(QLButtonTest, ActivatedButtonsDrawAtHalfOpacity) {
  QLButton button;
  button.resize(18, 18);
  button.setImage(QLTheme::purpleTheme().boldButtonImage().value_or(QImage()));
  EXPECT_TRUE(button.text().isEmpty());
  EXPECT_FALSE(button.isActivated());
  // The opacity is a result of painting, so the button is grabbed after each change before the
  // value is read.
  button.grab();
  EXPECT_EQ(button.alphaValue(), 1.0);
  button.setIsActivated(true);
  button.grab();
  EXPECT_EQ(button.alphaValue(), 0.5);
  button.setIsActivated(false);
  button.grab();
  EXPECT_EQ(button.alphaValue(), 1.0);
}

}  // namespace
}  // namespace quillet::test
