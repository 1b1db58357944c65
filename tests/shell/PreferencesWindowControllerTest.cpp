/*
 * Checks the preferences window around the general pane: its toolbar, its life across closing and
 * showing, and how the application makes it by name. The controller keeps one window and one pane,
 * and showing the window again makes the pane's controls read the preferences anew.
 */
#include "shell/PreferencesWindowController.h"

#include <QAction>
#include <QCheckBox>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "shell/AppDelegate.h"
#include "shell/PreferencesServices.h"
#include "store/PreferencesManager.h"

namespace quillet {
namespace {

// The controller is given pointers to the preferences, the center and the binder, so it is
// declared last and destroyed first.
struct WindowHarness : test::PreferencesServices {
  PreferencesManager preferences{defaults, center};
  PreferencesWindowController controller{{&preferences, &center, &binder}};
};

TEST(PreferencesWindowControllerTest, OneToolbarItemGeneralWhosePaneIsTheWindowsContent) {
  WindowHarness h;
  EXPECT_EQ(h.controller.toolbarSelectableItemIdentifiers(), QStringList{"QLToolbarItemPreferencesGeneralIdentifier"});
  // Stops the test if the count is wrong, since the first action is indexed next.
  ASSERT_EQ(h.controller.panelSelectToolbar()->actions().size(), 1);
  QAction* general = h.controller.generalToolBarItem();
  EXPECT_EQ(h.controller.panelSelectToolbar()->actions()[0], general);
  EXPECT_EQ(general->objectName(), "QLToolbarItemPreferencesGeneralIdentifier");
  EXPECT_TRUE(general->isChecked());
  GeneralPreferencesViewController* pane = h.controller.generalPreferencesViewController();
  ASSERT_TRUE(pane);
  EXPECT_EQ(h.controller.window()->centralWidget(), pane);
  EXPECT_EQ(pane->delegate(), &h.controller);

  // Showing the pane again keeps it, as the content.
  general->trigger();
  h.controller.showGeneralSettings();
  EXPECT_EQ(h.controller.generalPreferencesViewController(), pane);
  EXPECT_EQ(h.controller.window()->centralWidget(), pane);
  // Triggering a lone checkable action would switch it off, so the item has to be held checked
  // while its pane shows.
  EXPECT_TRUE(general->isChecked());
}

TEST(PreferencesWindowControllerTest, ClosingKeepsTheWindowAndShowingAgainBringsItBackWithFreshControls) {
  WindowHarness h;
  h.controller.showWindow();
  QMainWindow* window = h.controller.window();
  // Waits until the window is really on screen, so that the close acts on a shown window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  GeneralPreferencesViewController* pane = h.controller.generalPreferencesViewController();
  window->close();
  // Closing hides the window and must not delete it: the same pointer is used here and after the
  // second showing.
  EXPECT_FALSE(window->isVisible());
  // Changed while the window was closed: the controls read it when the pane appears again.
  h.preferences.setShouldShowIfHasNote(true);
  h.controller.showWindow();
  EXPECT_EQ(h.controller.window(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(h.controller.generalPreferencesViewController(), pane);
  EXPECT_TRUE(pane->popupForNoteButton()->isChecked());
}

TEST(PreferencesWindowControllerTest, TheApplicationMakesThePreferencesWindowByItsName) {
  // Made by the application's own services instead of the harness, so this covers the link from
  // the name to the controller.
  auto made = AppDelegate::standardServices().makeWindowController(QLatin1String(AppDelegate::WindowNames::Preferences));
  ASSERT_TRUE(made);
  // The returned pointer keeps the ownership; the cast only checks the type and borrows the
  // controller.
  auto* controller = dynamic_cast<PreferencesWindowController*>(made.get());
  ASSERT_TRUE(controller);
  controller->showWindow();
  EXPECT_TRUE(controller->window()->isVisible());
  EXPECT_EQ(controller->window()->windowTitle(), "Quillet Preferences");
}

}  // namespace
}  // namespace quillet
