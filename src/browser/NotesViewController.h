#pragma once

#include "widgets/SearchFieldMenu.h"

#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <memory>

class QAction;
class QMenu;

namespace quillet {

class NoteManager;
class NotesTableViewController;
class NotesTextViewController;
class NotificationCenter;
struct Notification;

// The Notes tab: the notes list on the left, the editor of the selected note on the right. It
// reloads the list whenever any search's results change, and puts the notes search's "Search By"
// menu on the browser's search field while the tab is in front.
class NotesViewController : public QSplitter {
  Q_OBJECT

 public:
  static constexpr int kListWidth = 150;

  NotesViewController(NoteManager& manager, NotificationCenter& center, QWidget* parent = nullptr);
  // On the application's note manager and notification center.
  explicit NotesViewController(QWidget* parent = nullptr);
  ~NotesViewController() override;

  NotesTableViewController* notesTableViewController() const { return notesTableViewController_; }
  NotesTextViewController* notesTextViewController() const { return notesTextViewController_; }
  NoteManager& noteManager() const { return manager_; }

  QLineEdit* searchField() const { return searchMenu_.field(); }
  // Installs the notes "Search By" menu on the field (and takes it off the field before).
  void setSearchField(QLineEdit* field);
  QMenu* searchMenu() const { return searchMenu_.menu(); }

  void handleResultsChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  NoteManager& manager_;
  NotificationCenter& center_;
  NotesTableViewController* notesTableViewController_;
  NotesTextViewController* notesTextViewController_;
  SearchFieldMenu searchMenu_;
};

}  // namespace quillet
