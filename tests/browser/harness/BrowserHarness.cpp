// The browser's tabs in a window of their own, until the browser window holds them: a search
// field over a tab widget. Built with the tests and used by the desktop test; never installed.
//
//   quillet_browser_harness [--first-start] [--tasks]
//
// --first-start creates the welcome note and the welcome task list as the application's first
// start does; --tasks opens on the Tasks tab. Ctrl+N posts
// "CreateNote" as the application's New Note command does. Once shown, it prints where the notes
// list is in the window ("notes-list X Y"), for tests that click its rows.
#include <QApplication>
#include <QShortcut>
#include <QTimer>
#include <cstdio>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "browser/NotesTableViewController.h"
#include "browser/NotesTextViewController.h"
#include "browser/NotesViewController.h"
#include "browser/TasksViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "store/NoteManager.h"
#include "store/NoteSearchController.h"
#include "store/TaskListManager.h"
#include "store/TasksSearchController.h"
#include "widgets/DeletableTableView.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  using namespace quillet;

  if (QApplication::arguments().contains(QStringLiteral("--first-start")) &&
      !UserDefaults::standard().boolForKey(QLatin1String(NoteManager::DefaultsKeys::hasCreatedWelcomeNote)))
    NoteManager::shared().createWelcomeNote();
  if (QApplication::arguments().contains(QStringLiteral("--first-start")) &&
      !UserDefaults::standard().boolForKey(QLatin1String(TaskListManager::DefaultsKeys::hasCreatedWelcomeTasks)))
    TaskListManager::shared().createWelcomeTaskList();

  QWidget window;
  window.setWindowTitle(QStringLiteral("Quillet Browser Harness"));
  auto* search = new QLineEdit(&window);
  search->setObjectName(QStringLiteral("searchField"));
  search->setPlaceholderText(QStringLiteral("Search"));
  search->setClearButtonEnabled(true);
  auto* tabs = new QTabWidget(&window);
  auto* notes = new NotesViewController(tabs);
  tabs->addTab(notes, notes->windowTitle());
  auto* tasks = new TasksViewController(tabs);
  tabs->addTab(tasks, tasks->windowTitle());
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(search);
  layout->addWidget(tabs, 1);

  // The field drives the search of the tab in front; the Notes editor then shows no note.
  const auto route = [=] {
    notes->setSearchField(tabs->currentWidget() == notes ? search : nullptr);
    tasks->setSearchField(tabs->currentWidget() == tasks ? search : nullptr);
  };
  QObject::connect(tabs, &QTabWidget::currentChanged, route);
  route();
  QObject::connect(search, &QLineEdit::textChanged, [=](const QString& text) {
    if (tabs->currentWidget() == tasks) TaskListManager::shared().searchController().setSearchText(text);
    if (tabs->currentWidget() != notes) return;
    notes->noteManager().searchController().setSearchText(text);
    notes->notesTextViewController()->setCurrentNote(nullptr);
  });

  auto* newNote = new QShortcut(QKeySequence::New, &window);
  QObject::connect(newNote, &QShortcut::activated, [] {
    NotificationCenter::defaultCenter().post(QLatin1String(NotesTableViewController::Notifications::CreateNote));
  });

  if (QApplication::arguments().contains(QStringLiteral("--tasks"))) tabs->setCurrentWidget(tasks);
  window.resize(720, 425);
  window.show();
  QTimer::singleShot(0, &window, [&window, notes] {
    QWidget* list = notes->notesTableViewController()->notesTableView()->viewport();
    const QPoint at = list->mapTo(&window, QPoint(0, 0));
    std::printf("notes-list %d %d\n", at.x(), at.y());
    std::fflush(stdout);
  });
  return app.exec();
}
