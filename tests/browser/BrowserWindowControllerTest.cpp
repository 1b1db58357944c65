/*
 * Opens the browser window on a tabs fixture, closes it and shows it again. Size, title and menus
 * are read after the first show; the window pointer, the search field and the notes search text
 * are compared after the second.
 */
#include "browser/BrowserWindowController.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include "browser/BrowserTabsFixture.h"
#include "browser/BrowserViewController.h"

namespace quillet {
namespace {

TEST(BrowserWindowControllerTest, TheContentIs720By425AtFirstShowAndTheWindowIsShownAgainAfterClosing) {
  test::BrowserTabsFixture tabs;
  // Built from the fixture's factory and center and declared after the fixture, so it is destroyed
  // before them.
  BrowserWindowController browser(tabs.factory(), tabs.center);
  QMenu file(QStringLiteral("File")), help(QStringLiteral("Help"));
  browser.setMainMenu({&file, &help});
  QMainWindow* window = browser.window();
  browser.showWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(browser.browserViewController().size(), QSize(720, 425));
  EXPECT_EQ(window->windowTitle(), "Quillet Browser") << "not the note window's title";
  ASSERT_EQ(window->menuBar()->actions().size(), 2);
  EXPECT_EQ(window->menuBar()->actions()[0]->menu(), &file);

  // Closed, then shown again: the same window, with the tab and search it had.
  tabs.notesSearch.setSearchText(QStringLiteral("kept"));
  browser.browserViewController().searchField()->setText(QStringLiteral("kept"));
  browser.close();
  EXPECT_FALSE(window->isVisible());
  browser.showWindow();
  EXPECT_EQ(browser.window(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(browser.browserViewController().searchField()->text(), "kept");
  // The field and the search behind it are checked separately, since text kept in one would not
  // prove it kept in the other.
  EXPECT_EQ(tabs.notesSearch.searchText(), "kept");
}

}  // namespace
}  // namespace quillet
