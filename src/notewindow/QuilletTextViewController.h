#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "notewindow/ButtonBarView.h"
#include "notewindow/NoteFileLoader.h"
#include "notewindow/QLButton.h"
#include "notewindow/TextProcessor.h"
#include "platform/text/AttributedString.h"

namespace quillet {

class NotificationCenter;
class Quillet;
struct Notification;

// The controller behind the editor of one context note: it loads the note's file into the text
// view, rewrites the whole file after every change, asks for a note when the user types into an
// empty note window and for its deletion when the user empties it, keeps the format buttons in
// step with the caret, and follows edits and deletions made elsewhere.
//
// A note file it cannot read, or reads only in part, is shown read-only and never written: saving
// would replace the note with less than it holds. A file that another program changed since it
// was loaded is shown as it now is, not overwritten.
//
// A save that fails keeps the text as the note's pending text (PendingNoteTexts), which every
// editor shows in place of the file until a save succeeds; so does a note that could not be
// created. The status line says when the shown note is not saved or is read-only, and why.
class QuilletTextViewController : public QObject {
  Q_OBJECT

 public:
  // The object of "QuilletTextChanged": which view saved which note.
  struct TextChangeEvent {
    CustomTextView* textView = nullptr;
    std::shared_ptr<Quillet> note;
  };

  struct Notifications {
    static constexpr const char* SelectedAppChanged = "SelectedAppChanged";
    static constexpr const char* QuilletDeleted = "QuilletDeleted";
    static constexpr const char* SelectedDocChanged = "SelectedDocChanged";
    static constexpr const char* ShouldDeleteQuillet = "ShouldDeleteQuillet";
    static constexpr const char* ShouldCreateNewQuillet = "ShouldCreateNewQuillet";
    static constexpr const char* QuilletTextChanged = "QuilletTextChanged";
  };

  static constexpr unsigned kLinkColor = 0x3C75B8;

  // What the status line says.
  struct StatusTexts {
    static constexpr const char* NotSaved = NoteFileLoader::StatusTexts::NotSaved;
    static constexpr const char* CannotSave = "Not saved: this document can’t have a note.";
    static constexpr const char* Damaged = NoteFileLoader::StatusTexts::Damaged;
    static constexpr const char* Unreadable = NoteFileLoader::StatusTexts::Unreadable;
    static constexpr const char* NoFile = NoteFileLoader::StatusTexts::NoFile;
  };

  explicit QuilletTextViewController(NotificationCenter& center);
  ~QuilletTextViewController() override;

  TextProcessor& textProcessor() { return textProcessor_; }

  QLabel* noteTitleLabel() const { return noteTitleLabel_; }
  void setNoteTitleLabel(QLabel* label) { noteTitleLabel_ = label; }
  QLabel* noteIconImageView() const { return noteIconImageView_; }
  void setNoteIconImageView(QLabel* view) { noteIconImageView_ = view; }
  // The line that says the shown note is not saved or read-only; hidden while there is nothing to say.
  QLabel* statusLabel() const { return statusLabel_; }
  void setStatusLabel(QLabel* label);

  bool isForBrowser() const { return isForBrowser_; }
  void setIsForBrowser(bool forBrowser);

  ButtonBarView* buttonBarView() const { return buttonBarView_; }
  // Takes the bar's five format buttons (not its settings button).
  void setButtonBarView(ButtonBarView* bar);
  QLButton* boldButton() const { return boldButton_; }
  QLButton* italicButton() const { return italicButton_; }
  QLButton* bulletListButton() const { return bulletListButton_; }
  QLButton* numberedListButton() const { return numberedListButton_; }
  QLButton* todoListButton() const { return todoListButton_; }
  // The browser's buttons come one by one.
  void setFormatButtons(QLButton* bold, QLButton* italic, QLButton* bullet, QLButton* numbered, QLButton* todo);

  CustomTextView* noteTextView() const { return noteTextView_; }
  // Becomes the view's delegate, follows the notifications, turns undo on and installs the
  // processor in the view.
  void setNoteTextView(CustomTextView* view);

  const std::shared_ptr<Quillet>& currentNote() const { return currentNote_; }
  // A note: loads it. None: the browser empties and disables the editor; the note window shows an
  // empty text in the theme's colour and the default font, ready for typing.
  void setCurrentNote(std::shared_ptr<Quillet> note);

  // True while the shown note's file could not be read whole.
  bool isReadOnly() const { return readOnly_; }
  // True while the text shown is not in the note's file (or the note could not be created).
  bool isUnsaved() const;

  // The note window, after the note for (bundle id, document id) could not be created from what
  // was typed: the text stays in the editor as the pair's pending text.
  void keepUncreatedText(const QString& bundleID, const QString& docID);
  // The note window, when the context's pair has no note: shows the pair's pending text, if it
  // has one, after trying once more to create the note (which is then shown).
  void showPendingTextOf(const QString& bundleID, const QString& docID);

  void registerForNotifications();
  void enableUI();
  void disableUI();
  void reloadCurrentNote();
  void textDidChange();
  void updateUIForSelectionChange();
  void updateUIForTypingAttributes();

  void boldClicked() { textProcessor_.toggleBold(); }
  void italicClicked() { textProcessor_.toggleItalic(); }
  void bulletListClicked() { textProcessor_.toggleBulletList(); }
  void numberedListClicked() { textProcessor_.toggleNumberedList(); }
  void todoListClicked() { textProcessor_.toggleTaskList(); }

  void handleNoteDeletion(const Notification& notification);
  void handleTextChangedWithNotif(const Notification& notification);
  void handleAppChanged(const Notification& notification);
  void handleDocChanged(const Notification& notification);
  void handleDefaultFontChanged();
  void handleDefaultFontSizeChanged();

 private:
  using NotePair = std::pair<QString, QString>;
  std::optional<QString> filePathOf(const Quillet& note) const;
  // The pair whose text the editor shows: its note's, or the one it could not create.
  std::optional<NotePair> shownPair() const;
  bool shows(const QString& bundleID, const QString& docID) const;
  void handlePendingSaved(const QString& bundleID, const QString& docID);
  void updateStatus();
  void showText(const AttributedString& text, const std::vector<TextRange>& selection);
  void save(const std::shared_ptr<Quillet>& note);
  void showNoNote();
  void showLabelsFor(const Quillet& note);
  void clearLabels();
  void setButtonsEnabled(bool enabled);
  TextAttributes seedAttributes() const;

  NotificationCenter& center_;
  TextProcessor textProcessor_;
  QPointer<QLabel> noteTitleLabel_;
  QPointer<QLabel> noteIconImageView_;
  bool isForBrowser_ = false;
  QPointer<ButtonBarView> buttonBarView_;
  QPointer<QLButton> boldButton_, italicButton_, bulletListButton_, numberedListButton_, todoListButton_;
  QPointer<CustomTextView> noteTextView_;
  std::shared_ptr<Quillet> currentNote_;
  bool readOnly_ = false;
  QString readOnlyReason_, readOnlyDetail_;  // what the status line says, and its tool tip
  QPointer<QLabel> statusLabel_;
  // Set while the note window holds typed text for a pair whose note could not be created.
  std::optional<NotePair> uncreatedPair_;
  // The file as this editor last read or wrote it.
  std::optional<NoteFileLoader::Version> loadedVersion_;
  // The note whose text the view shows, so that reloading the same note keeps the caret where
  // the user is typing.
  std::optional<NotePair> shownNote_;
  // Set while the deletion of the note this editor emptied runs: clearing the note then keeps the
  // undo history, so the text can come back.
  bool emptiedByUser_ = false;
  QList<QMetaObject::Connection> viewConnections_;
};

}  // namespace quillet
