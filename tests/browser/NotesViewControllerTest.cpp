/*
 * Checks what the Notes tab adds around its list and editor: their places in the splitter, the
 * reload on ResultsChanged, and the search menu it puts on a field lent to it. The last test runs
 * an application launch in which one real service is left, then opens the tab on the note that
 * service made.
 */
#include "browser/NotesViewController.h"

#include <QLineEdit>
#include <QMenu>

#include "NotesFixture.h"
#include "notewindow/QuilletWindowController.h"
#include "shell/AppDelegate.h"
#include "store/SearchController.h"

namespace quillet {
namespace {

class NotesViewControllerTest : public test::NotesFixture {};

TEST_F(NotesViewControllerTest, TheTabIsNotesWithTheListAt150) {
  showTab();
  EXPECT_EQ(tab_->windowTitle(), QStringLiteral("Notes"));
  // A default of 0 comes back if the splitter has no panes, so the test then fails instead of
  // reading out of range.
  EXPECT_EQ(tab_->sizes().value(0), NotesViewController::kListWidth);
  EXPECT_EQ(tab_->widget(0), list());
  EXPECT_EQ(tab_->widget(1), editor());
}

TEST_F(NotesViewControllerTest, AnyResultsChangedReloadsTheList) {
  showTab();
  // Added behind the list's back: no "NoteAdded" reached it.
  NoteManager::Collaborators c;
  // This manager works on the same store but posts on a center of its own, so the tab is not told
  // about the new note.
  c.store = RecordStore::open();
  c.defaults = &defaults_;
  NotificationCenter elsewhere;
  c.center = &elsewhere;
  NoteManager(c).createNoteWithName(QStringLiteral("Quiet"));
  // The note is stored by now, yet the list keeps its old rows until it is told to reload.
  EXPECT_EQ(table()->numberOfRows(), 0);
  // Posted by hand with no search running: the notification alone must make the list read the
  // store again.
  center_.post(QLatin1String(SearchController::Notifications::ResultsChanged));
  EXPECT_EQ(shownNames(), QStringList{"Quiet"});
}

TEST_F(NotesViewControllerTest, TheSearchFieldGetsTheNotesSearchMenu) {
  showTab();
  QLineEdit field;
  tab_->setSearchField(&field);
  ASSERT_NE(tab_->searchMenu(), nullptr);
  EXPECT_EQ(tab_->searchMenu()->title(), QStringLiteral("Search By"));
  QStringList items;
  for (QAction* action : tab_->searchMenu()->actions()) items << action->text();
  EXPECT_EQ(items, (QStringList{"Name", "Note"}));
  // The menu hangs on the field as one action, which is what the next calls count.
  EXPECT_EQ(field.actions().size(), 1);
  tab_->setSearchField(&field);  // again: still one
  EXPECT_EQ(field.actions().size(), 1);
  // The field is a local that dies before the tab, so it is detached while both still exist.
  tab_->setSearchField(nullptr);
  EXPECT_TRUE(field.actions().isEmpty());
}

// The application's first start creates the welcome note, and the tab lists it.
TEST_F(NotesViewControllerTest, TheWelcomeNoteOfAFirstStartIsListed) {
  // The welcome service has to create its note in the manager that the tab lists, so that manager
  // is made the shared one.
  ScopedShared<NoteManager> sharedManager(*manager_);
  AppDelegate::Services services = AppDelegate::standardServices();
  // Saved before the services are reset, as the one real service this launch keeps.
  const auto welcome = services.createWelcomeNote;
  services = AppDelegate::Services{};
  // The other services do nothing or give fixed answers, so the launch migrates no data, installs
  // no scripts and gets no note window.
  services.registerBoxFont = [] {};
  services.removeStaleTemporaries = [] {};
  services.migrateTorvanData = [] {};
  services.canMigrateBrowserData = [] { return false; };
  services.migrateBrowserData = [] {};
  services.convertURLNoteFiles = [] {};
  services.hasInstalledScripts = [] { return true; };
  services.installBundledScripts = [] {};
  services.makeNoteWindow = [] { return nullptr; };
  services.createWelcomeNote = welcome;
  services.createWelcomeTaskList = [] {};
  services.savePendingNotes = [] { return true; };
  // A separate center keeps the posts of the launch away from the tab.
  NotificationCenter appCenter;
  AppDelegate delegate(services, appCenter);
  // The launch is over before the tab is built, so the list must find the note on appearing and
  // not through a notification.
  delegate.finishLaunching();
  showTab();
  EXPECT_EQ(shownNames(), QStringList{"Welcome"});
  EXPECT_FALSE(textView()->attributedString().string().isEmpty());
  EXPECT_TRUE(textView()->isEditable());
}

}  // namespace
}  // namespace quillet
