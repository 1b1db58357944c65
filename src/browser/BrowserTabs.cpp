/*
 * Binds each browser tab to its view, its store's search and its handling of the search field, so
 * the browser can drive all three alike. The views belong to the given parent, while the searches
 * belong to the managers. Only the Notes tab gets a closeEditor; callers must test for it.
 */
#include "browser/BrowserTab.h"
#include "browser/NotesTextViewController.h"
#include "browser/NotesViewController.h"
#include "browser/QuilletsViewController.h"
#include "browser/TasksViewController.h"
#include "store/NoteManager.h"
#include "store/NoteSearchController.h"
#include "store/QuilletManager.h"
#include "store/QuilletsSearchController.h"
#include "store/TaskListManager.h"
#include "store/TasksSearchController.h"

namespace quillet {

BrowserTab BrowserTabs::notesTab(NotesViewController& notes) {
  BrowserTab tab;
  tab.view = &notes;
  tab.searchController = &notes.noteManager().searchController();
  // Both callbacks hold a reference to the view, so they must not be called once it is gone.
  tab.setSearchField = [&notes](QLineEdit* field) { notes.setSearchField(field); };
  // Saves the note it shows, then shows none.
  tab.closeEditor = [&notes] { notes.notesTextViewController()->setCurrentNote(nullptr); };
  return tab;
}

BrowserTabs BrowserTabs::standardTabs(QWidget* parent) {
  BrowserTabs tabs;
  tabs.notes = notesTab(*new NotesViewController(parent));
  auto* tasks = new TasksViewController(parent);
  tabs.tasks.view = tasks;
  tabs.tasks.searchController = &TaskListManager::shared().searchController();
  // The pointer is captured by value, since the local variable ends with this function.
  tabs.tasks.setSearchField = [tasks](QLineEdit* field) { tasks->setSearchField(field); };
  auto* quillets = new QuilletsViewController(parent);
  tabs.quillets.view = quillets;
  tabs.quillets.searchController = &QuilletManager::shared().searchController();
  tabs.quillets.setSearchField = [quillets](QLineEdit* field) { quillets->setSearchField(field); };
  return tabs;
}

}  // namespace quillet
