#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "store/Note.h"
#include "widgets/DeleteRowDelegate.h"

namespace quillet {

class DeletableTableView;
class NoteCell;
class NoteManager;
class NotificationCenter;
struct Notification;

// The list of free-standing notes in the Notes tab, newest first. It creates a note on its add
// button and on "CreateNote", selects a new note 0.3 s after "NoteAdded" and hands the keyboard
// to the editor ("EditNote"), deletes a note after the confirmation popover, and announces every
// selection with "SelectedNoteChanged" (the note, or nothing). It never calls the editor.
//
// The rows are read from the note manager at each reload; a note deleted since is never shown.
class NotesTableViewController : public QWidget, public DeleteRowDelegate {
  Q_OBJECT

 public:
  struct Notifications {
    static constexpr const char* CreateNote = "CreateNote";
    static constexpr const char* NoteAdded = "NoteAdded";
  };
  static constexpr int kRowHeight = 25;
  static constexpr int kSelectNewNoteDelayMs = 300;
  // What the list says when the store would not take a change.
  struct Messages {
    static constexpr const char* NotCreated = "The note could not be created.";
    static constexpr const char* NotDeleted = "The note could not be deleted.";
  };

  NotesTableViewController(NoteManager& manager, NotificationCenter& center, QWidget* parent = nullptr);
  ~NotesTableViewController() override;

  DeletableTableView* notesTableView() const { return notesTableView_; }
  QPushButton* addNoteButton() const { return addNoteButton_; }
  QPushButton* deleteNoteButton() const { return deleteNoteButton_; }
  // The line under the list that says why a change (a new note, a deletion, a rename) did not
  // happen; hidden while all is well.
  QLabel* messageLabel() const { return messageLabel_; }

  // The note of a row as its cell holds it; none without a cell.
  std::shared_ptr<Note> noteAtRow(int row) const;
  NoteCell* cellAtRow(int row) const;

  void addNoteClicked() { createNote(); }
  void deleteNoteClicked();
  void createNote();
  void deleteRow(int row) override;
  void selectNote(const std::shared_ptr<Note>& note);
  void selectFirstNote();
  void beginEditingForNewNoteWithNote(const std::shared_ptr<Note>& note);
  void reloadData();

  void handleNoteAdded(const Notification& notification);
  void handleNoteDeleted();
  void tableViewSelectionDidChange();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int rowOf(const std::shared_ptr<Note>& note) const;
  void showMessage(const char* message);
  void showMessage(const QString& message);

  NoteManager& manager_;
  NotificationCenter& center_;
  DeletableTableView* notesTableView_;
  QPushButton* addNoteButton_;
  QPushButton* deleteNoteButton_;
  QLabel* messageLabel_;
  // The notes of the rows as the last reload read them, newest first.
  std::vector<std::shared_ptr<Note>> rows_;
  QPointer<QWidget> confirmation_;
};

}  // namespace quillet
