#include "browser/NotesTextViewController.h"

#include <QVBoxLayout>

#include "notewindow/CustomTextView.h"
#include "notewindow/PendingNoteTexts.h"
#include "platform/appkit/Color.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "platform/text/Font.h"
#include "store/NoteManager.h"

namespace quillet {
namespace {

// Pending texts are found by kind and note id together; this is the kind for all calls in the
// editor.
QString pendingKey() { return QString::fromUtf8(PendingNoteTexts::kFreeStandingNotes); }

Font editorFont() { return Font::named(QStringLiteral("HelveticaNeue"), 12); }

// An empty document has no character to take a font or colour from, so what is typed first gets
// these attributes.
TextAttributes editorTyping() {
  TextAttributes typing;
  typing.font = editorFont();
  typing.foregroundColor = QColor(Qt::black);
  return typing;
}

}  // namespace

NotesTextViewController::NotesTextViewController(NoteManager& manager, NotificationCenter& center, QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      center_(center),
      noteTextView_(new CustomTextView(this)),
      placeholderLabel_(new QLabel(QString::fromUtf8(kPlaceholder), noteTextView_->viewport())),
      statusLabel_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(noteTextView_, 1);
  layout->addWidget(statusLabel_);
  statusLabel_->setContentsMargins(6, 2, 6, 2);
  statusLabel_->hide();
  // The label lies over the text area; letting the mouse through means a click on it still reaches
  // the editor.
  placeholderLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  placeholderLabel_->setStyleSheet(QStringLiteral("color: #9A9A9A;"));
  placeholderLabel_->move(8, 6);
  placeholderLabel_->adjustSize();

  // Read-only until a note is loaded.
  noteTextView_->setAcceptRichText(true);
  noteTextView_->setTextFont(editorFont());
  noteTextView_->setEditable(false);
  noteTextView_->setLinkTextColor(Color::withNetHex(kLinkColor));
  noteTextView_->setLineWrapMode(QTextEdit::WidgetWidth);
  connect(noteTextView_, &CustomTextView::textDidChange, this, [this] { textDidChange(); });
  // The signal reports changes for other notes as well, so kind and id are compared. It also lets
  // the status line clear when a later retry succeeds, without any typing.
  connect(&PendingNoteTexts::shared(), &PendingNoteTexts::changed, this,
          [this](const QString& kind, const QString& id) {
            if (currentNote_ && kind == pendingKey() && id == currentNote_->id()) updateStatus();
          });

  center_.addObserver(QLatin1String(Notifications::SelectedNoteChanged), this,
                      [this](const Notification& n) { selectedNote(n); });
  center_.addObserver(QLatin1String(Notifications::NoteDeleted), this,
                      [this](const Notification&) { handleDeletedNote(); });
  center_.addObserver(QLatin1String(Notifications::EditNote), this, [this](const Notification&) { handleEditNote(); });
  applyPlaceHolderState();
}

NotesTextViewController::~NotesTextViewController() { center_.removeObserver(this); }

std::optional<QString> NotesTextViewController::filePathOf(const Note& note) const {
  // From the name every time: a rename moves the file, and the stored path is not read.
  return manager_.notePath(note.name());
}

void NotesTextViewController::selectedNote(const Notification& notification) {
  const auto* note = notification.objectAs<std::shared_ptr<Note>>();
  // A notification without a note ends up as null, which empties the editor.
  setCurrentNote(note ? *note : nullptr);
}

void NotesTextViewController::setCurrentNote(std::shared_ptr<Note> note) {
  // Must come first: saving pairs currentNote_ with the text in the editor, and both are about to
  // be replaced.
  saveLeavingNote();
  currentNote_ = std::move(note);
  load();
}

void NotesTextViewController::saveLeavingNote() {
  if (!currentNote_ || currentNote_->isInvalidated()) return;
  PendingNoteTexts& pending = PendingNoteTexts::shared();
  if (pending.isPending(pendingKey(), currentNote_->id())) {
    // The editor shows the pending text: one more try, and the timer keeps trying.
    pending.retry(pendingKey(), currentNote_->id());
    return;
  }
  // An empty text is never written when leaving a note.
  if (noteTextView_->length() == 0) return;
  save();
}

void NotesTextViewController::load() {
  readOnly_ = false;
  readOnlyReason_.clear();
  readOnlyDetail_.clear();
  loadedVersion_.reset();
  if (!currentNote_ || currentNote_->isInvalidated()) {
    currentNote_.reset();
    noteTextView_->setAttributedString({});
    noteTextView_->setEditable(false);
    noteTextView_->document()->clearUndoRedoStacks();
    applyPlaceHolderState();
    updateStatus();
    return;
  }
  const std::optional<QString> path = filePathOf(*currentNote_);
  if (const auto pendingText = PendingNoteTexts::shared().textFor(pendingKey(), currentNote_->id())) {
    // What was typed and could not be saved yet is the note's newest text, not the file's.
    noteTextView_->setAttributedString(*pendingText);
  } else {
    const NoteFileLoader::Loaded loaded = NoteFileLoader::load(path);
    const bool read = !loaded.missing && !(loaded.readOnly && loaded.text.length() == 0);
    QLOG_INFO("{} {}", read ? "Read" : "Didn't read", path.value_or(QStringLiteral("(no file)")));
    noteTextView_->setAttributedString(loaded.text);
    readOnly_ = loaded.readOnly;
    readOnlyReason_ = loaded.reason;
    readOnlyDetail_ = loaded.detail;
  }
  noteTextView_->document()->clearUndoRedoStacks();
  // An empty note is typed in the editor's font, not in what an empty file leaves behind.
  if (noteTextView_->length() == 0) noteTextView_->setTypingAttributes(editorTyping());
  if (path) loadedVersion_ = NoteFileLoader::versionOf(*path);
  noteTextView_->setEditable(!readOnly_);
  applyPlaceHolderState();
  updateStatus();
}

void NotesTextViewController::save() {
  if (!currentNote_ || currentNote_->isInvalidated() || readOnly_) return;
  const std::optional<QString> path = filePathOf(*currentNote_);
  if (!path) return;
  if (loadedVersion_ && NoteFileLoader::changedSince(*path, *loadedVersion_) &&
      !PendingNoteTexts::shared().isPending(pendingKey(), currentNote_->id())) {
    QLOG_ERROR("{} was changed by another program; showing its text instead of overwriting it", *path);
    load();
    return;
  }
  const std::shared_ptr<Note> note = currentNote_;
  NoteManager& manager = manager_;
  const PendingNoteTexts::Locator locate = [note, &manager]() -> std::optional<QString> {
    if (note->isInvalidated()) return std::nullopt;
    return manager.notePath(note->name());
  };
  QString error;
  if (!PendingNoteTexts::shared().save(pendingKey(), note->id(), locate, noteTextView_->attributedString(), &error)) {
    QLOG_INFO("could not save {}: {}; the text stays in the editor and is tried again", *path, error);
    return;
  }
  // Our own write: members it left as they were need not be read again.
  loadedVersion_ = NoteFileLoader::versionOf(*path, loadedVersion_ ? &*loadedVersion_ : nullptr);
}

// Text emptied by typing is saved here, although leaving a note with an empty editor writes
// nothing.
void NotesTextViewController::textDidChange() {
  save();
  applyPlaceHolderState();
}

void NotesTextViewController::handleDeletedNote() {
  // Only the deletion of the note shown concerns the editor; it then shows no note.
  if (!currentNote_ || !currentNote_->isInvalidated()) return;
  // Without this the deleted note's text would stay pending. It needs the id, so it comes before
  // the reset.
  PendingNoteTexts::shared().discard(pendingKey(), currentNote_->id());
  currentNote_.reset();
  // Called directly and not through setCurrentNote, as there is no longer a note to save.
  load();
}

void NotesTextViewController::handleEditNote() {
  if (noteTextView_->window()) noteTextView_->setFocus(Qt::OtherFocusReason);
}

void NotesTextViewController::applyPlaceHolderState() { placeholderLabel_->setVisible(noteTextView_->length() == 0); }

bool NotesTextViewController::isUnsaved() const {
  return currentNote_ && PendingNoteTexts::shared().isPending(pendingKey(), currentNote_->id());
}

void NotesTextViewController::updateStatus() {
  QString text, detail;
  // Read-only wins over unsaved. With neither, the text stays empty and the label is hidden.
  if (readOnly_) {
    text = readOnlyReason_;
    detail = readOnlyDetail_;
  } else if (isUnsaved()) {
    text = QString::fromUtf8(StatusTexts::NotSaved);
    detail = PendingNoteTexts::shared().errorFor(pendingKey(), currentNote_->id());
  }
  statusLabel_->setText(text);
  statusLabel_->setToolTip(detail);
  statusLabel_->setVisible(!text.isEmpty());
}

}  // namespace quillet
