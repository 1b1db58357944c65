#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>

namespace quillet {

class NotesViewController;
class SearchController;

// What the browser window needs of one of its tabs: the view it shows, the store's search that the
// shared field drives while the tab is in front, how the tab takes the field (it puts its own
// "Search By" menu on it), and, for the Notes tab, how its editor saves and lets go of its note.
struct BrowserTab {
  QWidget* view = nullptr;
  SearchController* searchController = nullptr;
  std::function<void(QLineEdit* field)> setSearchField;
  std::function<void()> closeEditor;
};

// The three tabs in tab order: Notes, Tasks, Quillets.
struct BrowserTabs {
  BrowserTab notes;
  BrowserTab tasks;
  BrowserTab quillets;

  // The application's tabs on the shared managers, their views made children of `parent`.
  static BrowserTabs standardTabs(QWidget* parent);
  // The Notes tab as the browser drives it.
  static BrowserTab notesTab(NotesViewController& notes);
};
using BrowserTabsFactory = std::function<BrowserTabs(QWidget* parent)>;

}  // namespace quillet
