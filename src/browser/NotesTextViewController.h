#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "notewindow/NoteFileLoader.h"
#include "store/Note.h"

namespace quillet {

class CustomTextView;
class NoteManager;
class NotificationCenter;
struct Notification;

// The editor of the note selected in the notes list. It follows "SelectedNoteChanged", rewrites
// the note's whole file (<notes folder>/<name>.rtfd) after every change and when another note is
// selected, shows a placeholder while the text is empty, takes the keyboard on "EditNote", and
// shows no note once its own note was deleted ("NoteDeleted"), so nothing typed can be lost.
//
// It keeps the note window's rules: a file it cannot read whole is shown read-only and never
// written; a file another program changed is shown as it now is, not overwritten; a save that
// fails keeps the text as the note's pending text, shown and retried until a save succeeds. The
// status line says when the shown note is not saved or is read-only.
class NotesTextViewController : public QWidget {
  Q_OBJECT

 public:
  struct Notifications {
    static constexpr const char* SelectedNoteChanged = "SelectedNoteChanged";
    static constexpr const char* NoteDeleted = "NoteDeleted";
    static constexpr const char* EditNote = "EditNote";
  };
  using StatusTexts = NoteFileLoader::StatusTexts;
  static constexpr const char* kPlaceholder = "Select a note, or add one with +";
  static constexpr unsigned kLinkColor = 0x3C75B8;

  NotesTextViewController(NoteManager& manager, NotificationCenter& center, QWidget* parent = nullptr);
  ~NotesTextViewController() override;

  CustomTextView* noteTextView() const { return noteTextView_; }
  QLabel* placeholderLabel() const { return placeholderLabel_; }
  QLabel* statusLabel() const { return statusLabel_; }

  const std::shared_ptr<Note>& currentNote() const { return currentNote_; }
  // Saves the note shown, then shows `note` (none: an empty, read-only editor).
  void setCurrentNote(std::shared_ptr<Note> note);

  bool isReadOnly() const { return readOnly_; }
  bool isUnsaved() const;

  void selectedNote(const Notification& notification);
  void handleDeletedNote();
  void handleEditNote();
  void textDidChange();
  void applyPlaceHolderState();

 private:
  std::optional<QString> filePathOf(const Note& note) const;
  void saveLeavingNote();
  void load();
  void save();
  void updateStatus();

  NoteManager& manager_;
  NotificationCenter& center_;
  CustomTextView* noteTextView_;
  QLabel* placeholderLabel_;
  QLabel* statusLabel_;
  std::shared_ptr<Note> currentNote_;
  bool readOnly_ = false;
  QString readOnlyReason_, readOnlyDetail_;
  std::optional<NoteFileLoader::Version> loadedVersion_;
};

}  // namespace quillet
