/*
 * Drives a ButtonBarView from outside with simulated clicks, resizes and theme changes, and checks
 * what its six buttons show and what its delegate hears. A recording delegate adds one word per
 * callback to a list, so both the callback and its order can be compared at once. buttonsOf fixes
 * the order bold, italic, bullet, number, task, settings; the expected names, left edges and
 * images are indexed by that same order and have to change with it.
 */
#include "notewindow/ButtonBarView.h"

#include <QTest>
#include <gtest/gtest.h>

#include "notewindow/ButtonBarViewDelegate.h"
#include "notewindow/QLTheme.h"

namespace quillet::test {
namespace {

struct RecordingDelegate : ButtonBarViewDelegate {
  QStringList calls;
  void boldButtonClicked() override { calls << "bold"; }
  void italicButtonClicked() override { calls << "italic"; }
  void bulletedListButtonClicked() override { calls << "bullet"; }
  void numberedListButtonClicked() override { calls << "number"; }
  void todoListButtonClicked() override { calls << "todo"; }
  void settingsButtonClicked() override { calls << "settings"; }
};

std::vector<QLButton*> buttonsOf(const ButtonBarView& bar) {
  return {bar.boldButton(),      bar.italicButton(),    bar.bulletListButton(),
          bar.numberListButton(), bar.taskListButton(), bar.settingsButton()};
}

TEST(ButtonBarViewTest, SixButtonsBecomeSubviewsOnlyThroughSetUp) {
  // The default constructor leaves the bar without buttons until setupSubViews runs; the
  // two-argument constructor used below delivers them ready made.
  ButtonBarView plain;
  EXPECT_TRUE(plain.findChildren<QLButton*>().isEmpty());
  plain.setupSubViews();
  EXPECT_EQ(plain.findChildren<QLButton*>(Qt::FindDirectChildrenOnly).size(), 6);

  ButtonBarView bar(nullptr, nullptr);
  EXPECT_EQ(bar.delegate(), nullptr);
  // The whole child list is compared, so an extra child such as a layout object fails here just as
  // a missing or reordered button does.
  std::vector<QObject*> children(bar.children().begin(), bar.children().end());
  const auto buttons = buttonsOf(bar);
  EXPECT_EQ(children, std::vector<QObject*>(buttons.begin(), buttons.end())) << "in the order bold ... settings";
  for (QLButton* b : buttons) {
    EXPECT_FALSE(b->isActivated());
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  }
}

TEST(ButtonBarViewTest, LaysTheButtonsOutInARowWithSettingsAtTheRight) {
  ButtonBarView bar(nullptr, nullptr);
  bar.resize(250, 40);
  bar.show();  // laid out as it is shown
  // Buttons are 18 wide: italic starts where bold ends (10 + 18 = 28), the next three follow at
  // gaps of 5 (28 + 18 + 5 = 51), and settings keeps 15 free at the right (250 - 15 - 18 = 217).
  const std::vector<int> lefts = {10, 28, 51, 74, 97, 217};
  const auto buttons = buttonsOf(bar);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const QRect g = buttons[i]->geometry();
    EXPECT_EQ(g.left(), lefts[i]) << i;
    EXPECT_EQ(g.size(), QSize(18, 18)) << i;
    EXPECT_EQ(g.center().y(), QRect(0, 0, 250, 40).center().y()) << "vertically centred " << i;
  }
  // QRect::right() is left + width - 1, so the edge itself is one further.
  EXPECT_EQ(bar.settingsButton()->geometry().right() + 1, 235);
  bar.resize(400, 40);
  // No event loop runs here, so layout work that was posted has to be delivered before the
  // geometry is read.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(bar.settingsButton()->geometry().left(), 367) << "settings follows the right edge";
  EXPECT_EQ(bar.boldButton()->geometry().left(), 10);
}

TEST(ButtonBarViewTest, AClickFlipsTheLookAndTellsTheDelegate) {
  RecordingDelegate delegate;
  ButtonBarView bar(nullptr, &delegate);
  bar.resize(250, 40);
  const QStringList expected = {"bold", "italic", "bullet", "number", "todo", "settings"};
  const auto buttons = buttonsOf(bar);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    QTest::mouseClick(buttons[i], Qt::LeftButton);
    EXPECT_TRUE(buttons[i]->isActivated()) << expected[int(i)].toStdString();
    QTest::mouseClick(buttons[i], Qt::LeftButton);
    EXPECT_FALSE(buttons[i]->isActivated()) << "a second click restores " << expected[int(i)].toStdString();
  }
  QStringList twice;
  for (const QString& name : expected) twice << name << name;
  EXPECT_EQ(delegate.calls, twice);

  QObject stranger;
  bar.clicked(&stranger);
  // Six buttons clicked twice made 12 calls, and the count must stay there.
  EXPECT_EQ(delegate.calls.size(), 12) << "a foreign sender tells nobody";
  for (QLButton* b : buttons) EXPECT_FALSE(b->isActivated());

  bar.setDelegate(nullptr);
  QTest::mouseClick(bar.boldButton(), Qt::LeftButton);
  EXPECT_TRUE(bar.boldButton()->isActivated()) << "without a delegate only the look changes";
}

TEST(ButtonBarViewTest, TakesTheThemesImages) {
  ButtonBarView bar(nullptr, nullptr);
  const QLTheme purple = QLTheme::purpleTheme();
  bar.applyTheme(purple);
  const std::vector<std::optional<QImage>> images = {
      purple.boldButtonImage(),       purple.italicButtonImage(), purple.bulletListButtonImage(),
      purple.numberedListButtonImage(), purple.todoListButtonImage(), purple.settingsButtonImage()};
  const auto buttons = buttonsOf(bar);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // Asserted, because dereferencing an empty optional two lines down would be undefined.
    ASSERT_TRUE(images[i].has_value()) << i;
    EXPECT_FALSE(buttons[i]->image().isNull()) << i;
    EXPECT_EQ(buttons[i]->image(), *images[i]) << i;
  }
  bar.applyTheme(QLTheme::greenTheme());
  EXPECT_NE(bar.boldButton()->image(), *images[0]) << "each theme has its own images";
}

}  // namespace
}  // namespace quillet::test
