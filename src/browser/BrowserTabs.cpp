#include <QLabel>

#include "browser/BrowserTab.h"
#include "browser/NotesTextViewController.h"
#include "browser/NotesViewController.h"
#include "store/NoteManager.h"
#include "store/NoteSearchController.h"
#include "store/QuilletManager.h"
#include "store/QuilletsSearchController.h"
#include "store/TaskListManager.h"
#include "store/TasksSearchController.h"

namespace quillet {

namespace {

// A tab whose view is still to come: its place in the window and its search exist already.
BrowserTab placeholderTab(const QString& name, SearchController& search, QWidget* parent) {
  BrowserTab tab;
  auto* label = new QLabel(name, parent);
  label->setAlignment(Qt::AlignCenter);
  tab.view = label;
  tab.searchController = &search;
  tab.setSearchField = [](QLineEdit*) {};
  return tab;
}

}  // namespace

BrowserTab BrowserTabs::notesTab(NotesViewController& notes) {
  BrowserTab tab;
  tab.view = &notes;
  tab.searchController = &notes.noteManager().searchController();
  tab.setSearchField = [&notes](QLineEdit* field) { notes.setSearchField(field); };
  // Saves the note it shows, then shows none.
  tab.closeEditor = [&notes] { notes.notesTextViewController()->setCurrentNote(nullptr); };
  return tab;
}

BrowserTabs BrowserTabs::standardTabs(QWidget* parent) {
  BrowserTabs tabs;
  tabs.notes = notesTab(*new NotesViewController(parent));
  tabs.tasks = placeholderTab(QStringLiteral("Tasks"), TaskListManager::shared().searchController(), parent);
  tabs.quillets = placeholderTab(QStringLiteral("Quillets"), QuilletManager::shared().searchController(), parent);
  return tabs;
}

}  // namespace quillet
