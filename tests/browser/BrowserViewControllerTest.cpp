#include "browser/BrowserViewController.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/appkit/TextField.h"

#include "NotesFixture.h"
#include "browser/BrowserTabsFixture.h"
#include "browser/CustomTabViewController.h"
#include "widgets/SegmentedControl.h"

namespace quillet {
namespace {

class BrowserViewControllerTest : public ::testing::Test, protected test::BrowserTabsFixture {
 protected:
  BrowserViewControllerTest() {
    center.addObserver(QLatin1String(BrowserViewController::Notifications::SelectedTabChanged), this,
                       [this](const Notification& n) {
                         const int* tab = n.objectAs<int>();
                         events << QStringLiteral("SelectedTabChanged %1").arg(tab ? *tab : -1);
                       });
  }
  ~BrowserViewControllerTest() override { center.removeObserver(this); }

  // A click on a segment, as the user makes it.
  void clickSegment(BrowserViewController& browser, int index) {
    QTest::mouseClick(browser.segControl()->segment(index), Qt::LeftButton);
  }
  void type(BrowserViewController& browser, const QString& text) {
    QTest::keyClicks(browser.searchField(), text);
  }
  void clearWithTheCancelButton(BrowserViewController& browser) {
    for (QToolButton* button : browser.searchField()->findChildren<QToolButton*>()) {
      if (button->defaultAction() && button->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction"))
        button->click();
    }
  }
  QString shown(const BrowserViewController& browser) const {
    QWidget* front = browser.currentController();
    return front ? front->objectName() : QString();
  }
};

TEST_F(BrowserViewControllerTest, LoadingBindsTheTabsAndShowsNotesFirst) {
  BrowserViewController browser(factory(), center);
  EXPECT_EQ(browser.tabController()->count(), 3);
  EXPECT_EQ(shown(browser), "notes");
  EXPECT_EQ(browser.segControl()->selectedSegment(), 0);
  EXPECT_EQ(fieldOfNotes, browser.searchField());
  EXPECT_NE(qobject_cast<TextField*>(browser.searchField()), nullptr) << "sized as every text field";
  EXPECT_GE(browser.searchField()->minimumWidth(), 100) << "an empty search field keeps its width";
  EXPECT_EQ(events, QStringList({"SelectedTabChanged 0", "notes takes the field", "notes takes the field"}));
  EXPECT_EQ(notesSearch.refreshes + tasksSearch.refreshes + quilletsSearch.refreshes, 0) << "an empty field searches nothing";
}

TEST_F(BrowserViewControllerTest, ASegmentSelectsItsTabWhichTakesTheFieldFromTheLastBeforeTheChangeIsPosted) {
  BrowserViewController browser(factory(), center);
  const struct {
    int segment;
    const char* tab;
    const char* before;
  } cases[] = {{1, "tasks", "notes"}, {2, "quillets", "tasks"}, {0, "notes", "quillets"}, {2, "quillets", "notes"}};
  for (const auto& c : cases) {
    events.clear();
    clickSegment(browser, c.segment);
    EXPECT_EQ(shown(browser), c.tab);
    EXPECT_EQ(events, QStringList({QStringLiteral("%1 lets go of the field").arg(QLatin1String(c.before)),
                                   QStringLiteral("%1 takes the field").arg(QLatin1String(c.tab)),
                                   QStringLiteral("SelectedTabChanged %1").arg(c.segment)}));
  }
  // Each segment can be reached from the keyboard too.
  events.clear();
  browser.show();
  browser.activateWindow();
  if (!QTest::qWaitForWindowActive(&browser)) GTEST_SKIP() << "the offscreen platform gave the browser no focus";
  QTest::keyClick(&browser, Qt::Key_T, Qt::AltModifier);
  // A mnemonic presses its button for a moment before the click.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown(browser) == "tasks"; }));
  EXPECT_EQ(events.value(2), "SelectedTabChanged 1");
  EXPECT_EQ(notesSearch.refreshes + tasksSearch.refreshes + quilletsSearch.refreshes, 0);
}

// Each tab puts its "Search By" button on the shared field; the field shows the one of the tab in
// front, however often the tabs change.
TEST_F(BrowserViewControllerTest, TheFieldHoldsOnlyTheSearchMenuOfTheTabInFront) {
  BrowserViewController browser(factory(), center);
  const struct {
    int segment;
    SearchFieldMenu* menu;
  } steps[] = {{0, &notesMenu}, {1, &tasksMenu}, {0, &notesMenu}, {2, &quilletsMenu}, {1, &tasksMenu}, {0, &notesMenu}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.segment);
    clickSegment(browser, step.segment);
    ASSERT_EQ(browser.searchField()->actions().size(), 1);
    for (SearchFieldMenu* menu : {&notesMenu, &tasksMenu, &quilletsMenu})
      EXPECT_EQ(menu->field(), menu == step.menu ? browser.searchField() : nullptr);
    // The one button opens the front tab's menu.
    browser.searchField()->actions().first()->trigger();
    EXPECT_TRUE(step.menu->menu()->isVisible());
    step.menu->menu()->hide();
  }
}

// The search field drives the search of the tab in front only; a tab switched to while the field
// holds text takes that text, and an empty field leaves a tab's search as it was.
TEST_F(BrowserViewControllerTest, TheFieldIsRoutedToTheTabInFront) {
  BrowserViewController browser(factory(), center);
  enum Step { Type, Tab, Clear, Return };
  const struct Row {
    Step step;
    QString argument;  // the text typed or the tab chosen
    QString notes, tasks, quillets;
    int notesRefreshes, tasksRefreshes, quilletsRefreshes;  // in total so far
    int editorCloses;                                       // in total so far
  } rows[] = {
      {Type, "ab", "ab", "", "", 2, 0, 0, 2},          // a search and a closed editor per keystroke
      {Tab, "1", "ab", "ab", "", 2, 1, 0, 2},          // the Tasks search takes the text at once
      {Clear, "", "ab", "", "", 2, 2, 0, 2},           // the cancel button clears the Tasks search only
      {Tab, "0", "ab", "", "", 2, 2, 0, 2},            // Notes stays filtered while the field is empty
      {Return, "", "", "", "", 3, 2, 0, 3},            // until the field's next action there
      {Type, "x", "x", "", "", 4, 2, 0, 4},
      {Tab, "2", "x", "", "x", 4, 2, 1, 4},
      {Return, "", "x", "", "x", 4, 2, 2, 4},          // Return searches again, the same text
      {Tab, "0", "x", "", "x", 5, 2, 2, 4},            // switching back with text refreshes once
      {Return, "", "x", "", "x", 6, 2, 2, 5},          // an unchanged action still closes the editor
  };
  int line = 0;
  for (const Row& row : rows) {
    ++line;
    switch (row.step) {
      case Type: type(browser, row.argument); break;
      case Tab: clickSegment(browser, row.argument.toInt()); break;
      case Clear: clearWithTheCancelButton(browser); break;
      case Return: QTest::keyClick(browser.searchField(), Qt::Key_Return); break;
    }
    EXPECT_EQ(notesSearch.searchText(), row.notes) << "row " << line;
    EXPECT_EQ(tasksSearch.searchText(), row.tasks) << "row " << line;
    EXPECT_EQ(quilletsSearch.searchText(), row.quillets) << "row " << line;
    EXPECT_EQ(notesSearch.refreshes, row.notesRefreshes) << "row " << line;
    EXPECT_EQ(tasksSearch.refreshes, row.tasksRefreshes) << "row " << line;
    EXPECT_EQ(quilletsSearch.refreshes, row.quilletsRefreshes) << "row " << line;
    EXPECT_EQ(events.count("notes editor closed"), row.editorCloses) << "row " << line;
  }
}

TEST_F(BrowserViewControllerTest, TheNotesEditorIsClosedAfterTheSearchHasRun) {
  BrowserViewController browser(factory(), center);
  events.clear();
  center.addObserver(QLatin1String(SearchController::Notifications::ResultsChanged), this,
                     [this](const Notification&) { events << QStringLiteral("ResultsChanged"); });
  type(browser, "a");
  EXPECT_EQ(events, QStringList({"ResultsChanged", "notes editor closed"}));
}

TEST_F(BrowserViewControllerTest, WithoutTabsTheSegmentsOnlyPostAndTheFieldDoesNothing) {
  BrowserViewController browser(BrowserTabsFactory{}, center);
  events.clear();
  clickSegment(browser, 2);
  EXPECT_EQ(events, QStringList{"SelectedTabChanged 2"});
  EXPECT_EQ(browser.currentController(), nullptr);
  type(browser, "a");
  EXPECT_EQ(notesSearch.refreshes + tasksSearch.refreshes + quilletsSearch.refreshes, 0);
}

// The browser over the real Notes tab: the shared field searches the notes, and each of its actions
// has the editor save the note it shows and let go of it.
class BrowserWithTheNotesTabTest : public test::NotesFixture {
 protected:
  void TearDown() override {
    // The tab is the fixture's; the browser must not take it along.
    if (browser_) browser_->tabController()->removeWidget(tab_.get());
    if (tab_) tab_->setParent(nullptr);
    browser_.reset();
    NotesFixture::TearDown();
  }
  BrowserViewController& makeBrowser() {
    BrowserTabs tabs;
    tabs.notes = BrowserTabs::notesTab(*tab_);
    browser_ = std::make_unique<BrowserViewController>([tabs](QWidget*) { return tabs; }, center_);
    browser_->resize(720, 425);
    browser_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(browser_.get()));
    return *browser_;
  }
  std::unique_ptr<BrowserViewController> browser_;
};

TEST_F(BrowserWithTheNotesTabTest, TheFieldFiltersTheNotesAndTheEditorSavesAndLetsGoOfItsNote) {
  addNote(QStringLiteral("Apple"), QStringLiteral("red"));
  addNote(QStringLiteral("Banana"), QStringLiteral("yellow"));
  showTab();
  BrowserViewController& browser = makeBrowser();
  EXPECT_EQ(browser.searchField()->actions().size(), 1) << "the notes' Search By menu is on the field";
  ASSERT_TRUE(editor()->currentNote());
  const QString shownName = editor()->currentNote()->name();
  textView()->setFocus();
  QTest::keyClick(textView(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(textView(), " ripe");

  QTest::keyClicks(browser.searchField(), "App");
  EXPECT_EQ(shownNames(), QStringList{"Apple"});
  EXPECT_FALSE(editor()->currentNote());
  EXPECT_FALSE(textView()->isEditable());
  EXPECT_TRUE(textOfFile(shownName).endsWith(" ripe")) << textOfFile(shownName).toStdString();

  QTest::keyClick(browser.searchField(), Qt::Key_Backspace);
  QTest::keyClick(browser.searchField(), Qt::Key_Backspace);
  QTest::keyClick(browser.searchField(), Qt::Key_Backspace);
  EXPECT_EQ(shownNames().size(), 2) << "an empty field lists every note";
}

}  // namespace
}  // namespace quillet
