#include "browser/NotesTableViewController.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "browser/NoteCell.h"
#include "browser/NotesTextViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/CreationStamp.h"
#include "store/NoteManager.h"
#include "widgets/CellTextField.h"
#include "widgets/ConfirmDeleteViewController.h"
#include "widgets/CustomRowView.h"
#include "widgets/DeletableTableView.h"

namespace quillet {

NotesTableViewController::NotesTableViewController(NoteManager& manager, NotificationCenter& center, QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      center_(center),
      notesTableView_(new DeletableTableView(this)),
      addNoteButton_(new QPushButton(QStringLiteral("+"), this)),
      deleteNoteButton_(new QPushButton(QStringLiteral("−"), this)),
      messageLabel_(new QLabel(this)) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  addNoteButton_->setToolTip(QStringLiteral("Add Note - command-n"));
  deleteNoteButton_->setToolTip(QStringLiteral("Delete Note"));
  for (QPushButton* button : {addNoteButton_, deleteNoteButton_}) {
    button->setFlat(true);
    button->setFixedSize(24, 22);
    button->setFocusPolicy(Qt::NoFocus);
  }
  deleteNoteButton_->setEnabled(false);
  messageLabel_->setWordWrap(true);
  messageLabel_->setStyleSheet(QStringLiteral("color: #B00020;"));
  messageLabel_->hide();

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 2, 4, 2);
  buttons->addWidget(addNoteButton_);
  buttons->addWidget(deleteNoteButton_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(notesTableView_, 1);
  layout->addWidget(messageLabel_);
  layout->addLayout(buttons);

  connect(addNoteButton_, &QPushButton::clicked, this, [this] { addNoteClicked(); });
  connect(deleteNoteButton_, &QPushButton::clicked, this, [this] { deleteNoteClicked(); });

  // The table: this controller is its data source, delegate and delete delegate; no keyboard
  // delegate, so the arrows do not leave this list.
  notesTableView_->setDeleteDelegate(this);
  notesTableView_->setRowHeight(kRowHeight);
  notesTableView_->setNumberOfRows([this] {
    rows_ = manager_.notes();
    // Search results can hold notes deleted since the search ran; those are left out.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const auto& n) { return !n || n->isInvalidated(); }),
                rows_.end());
    std::reverse(rows_.begin(), rows_.end());
    return int(rows_.size());
  });
  notesTableView_->setTypeSelectText([this](int row) {
    return row < int(rows_.size()) ? CreationStamp::visibleName(rows_[size_t(row)]->name()) : QString();
  });
  notesTableView_->setRowIdentity([this](int row) { return row < int(rows_.size()) ? rows_[size_t(row)]->id() : QString(); });
  notesTableView_->setCellFactory([this](int row, int) -> QWidget* {
    if (row >= int(rows_.size())) return nullptr;
    auto* cell = new NoteCell(manager_);
    cell->setNote(rows_[size_t(row)]);
    connect(cell, &NoteCell::renameEnded, this, [this](const QString& refusal) { showMessage(refusal); });
    return cell;
  });
  notesTableView_->setRowViewFactory([](int) { return CustomRowView(); });
  connect(notesTableView_, &DeletableTableView::selectionDidChange, this, [this] { tableViewSelectionDidChange(); });

  center_.addObserver(QLatin1String(Notifications::NoteAdded), this,
                      [this](const Notification& n) { handleNoteAdded(n); });
  center_.addObserver(QLatin1String(NotesTextViewController::Notifications::NoteDeleted), this,
                      [this](const Notification&) { handleNoteDeleted(); });
  center_.addObserver(QLatin1String(Notifications::CreateNote), this, [this](const Notification&) { createNote(); });
}

// The observers' callbacks capture this object, so they have to be gone before it is.
NotesTableViewController::~NotesTableViewController() { center_.removeObserver(this); }

void NotesTableViewController::reloadData() { notesTableView_->reloadData(); }

// Null when the row has no view or the view is not a NoteCell; callers test for it.
NoteCell* NotesTableViewController::cellAtRow(int row) const {
  return qobject_cast<NoteCell*>(notesTableView_->viewAt(row, 0));
}

std::shared_ptr<Note> NotesTableViewController::noteAtRow(int row) const {
  NoteCell* cell = cellAtRow(row);
  return cell ? cell->note() : nullptr;
}

void NotesTableViewController::showMessage(const char* message) {
  showMessage(message ? QString::fromUtf8(message) : QString());
}

void NotesTableViewController::showMessage(const QString& message) {
  messageLabel_->setText(message);
  messageLabel_->setVisible(!message.isEmpty());
}

void NotesTableViewController::createNote() {
  const QString name = QStringLiteral("New Note ") + manager_.newNoteNumberSuffix() + CreationStamp::now();
  const std::shared_ptr<Note> note = manager_.createNoteWithName(name);
  // A note that comes back without being stored counts as a failure, the same as no note at all.
  const bool created = note && note->isStored();
  showMessage(created ? nullptr : Messages::NotCreated);
}

void NotesTableViewController::deleteNoteClicked() { deleteRow(notesTableView_->selectedRow()); }

void NotesTableViewController::deleteRow(int row) {
  NoteCell* cell = cellAtRow(row);
  if (!cell || !cell->note()) return;
  // The answer comes later, when a reload may have given the row to another note. The callback
  // therefore holds the note itself and not the row or the cell.
  const std::shared_ptr<Note> note = cell->note();
  // Closing the previous question keeps a single one open at a time.
  if (confirmation_) confirmation_->close();
  auto* popover = new ConfirmDeleteViewController(this);
  confirmation_ = popover;
  popover->setPromptText(QStringLiteral("Delete \"") + CreationStamp::visibleName(note->name()) +
                         QStringLiteral("\" ?"));
  // The answers reach the popover through a weak pointer, which turns null if the popover is
  // destroyed first, for example while the deletion runs.
  const QPointer<ConfirmDeleteViewController> guard(popover);
  popover->setYesBlock([this, note, guard] {
    // The note may have gone while the question was open; then there is nothing to delete.
    if (!note->isInvalidated()) showMessage(manager_.deleteNote(note) ? nullptr : Messages::NotDeleted);
    if (guard) guard->dismiss();
  });
  popover->setNoBlock([guard] {
    if (guard) guard->dismiss();
  });
  popover->showRelativeTo(cell);
}

// Compares ids, so a different Note object for the same record is found too. The search goes
// through the cells: a row without one is passed over, and -1 means that no cell shows the note.
int NotesTableViewController::rowOf(const std::shared_ptr<Note>& note) const {
  if (!note) return -1;
  for (int row : notesTableView_->availableRows()) {
    const std::shared_ptr<Note> shown = noteAtRow(row);
    if (shown && shown->id() == note->id()) return row;
  }
  return -1;
}

// The row is selected before EditNote is posted, so the keyboard moves once the selection has
// changed. Without a row for the note the selection stays as it is, and EditNote is still posted.
void NotesTableViewController::selectNote(const std::shared_ptr<Note>& note) {
  const int row = rowOf(note);
  if (row >= 0) notesTableView_->selectRowAlone(row);
  center_.post(QLatin1String(NotesTextViewController::Notifications::EditNote));
}

// Unlike selectNote, this posts no EditNote: the keyboard belongs in the cell's name field here,
// not in the editor.
void NotesTableViewController::beginEditingForNewNoteWithNote(const std::shared_ptr<Note>& note) {
  const int row = rowOf(note);
  if (row < 0) return;
  notesTableView_->selectRowAlone(row);
  if (NoteCell* cell = cellAtRow(row)) cell->textField()->enterEditing();
}

void NotesTableViewController::selectFirstNote() {
  if (notesTableView_->numberOfRows() == 0) return;
  // The first row's note: the newest one.
  if (const std::shared_ptr<Note> first = noteAtRow(0)) selectNote(first);
}

void NotesTableViewController::handleNoteAdded(const Notification& notification) {
  reloadData();
  const auto* note = notification.objectAs<std::shared_ptr<Note>>();
  if (!note || !*note) return;
  // By id: the note is looked up among the rows that exist when the delay is over.
  const QString id = (*note)->id();
  // With this object as the timer's context, the callback is dropped if the list is destroyed
  // during the delay.
  QTimer::singleShot(kSelectNewNoteDelayMs, this, [this, id] {
    // If the note was deleted during the delay, no row matches and the selection is left alone;
    // the editor is still offered the keyboard below.
    for (int row : notesTableView_->availableRows()) {
      const std::shared_ptr<Note> shown = noteAtRow(row);
      if (shown && shown->id() == id) {
        selectNote(shown);
        return;
      }
    }
    center_.post(QLatin1String(NotesTextViewController::Notifications::EditNote));
  });
}

void NotesTableViewController::handleNoteDeleted() {
  reloadData();
  // Read after the reload, since the deleted note's row may have been the selected one.
  deleteNoteButton_->setEnabled(notesTableView_->hasSelection());
}

void NotesTableViewController::tableViewSelectionDidChange() {
  deleteNoteButton_->setEnabled(notesTableView_->hasSelection());
  const int row = notesTableView_->selectedRow();
  // A post without a note tells observers that nothing is selected. A selected row whose cell is
  // not there yet posts nothing, so it is not mistaken for an empty selection.
  if (row < 0) {
    center_.post(QLatin1String(NotesTextViewController::Notifications::SelectedNoteChanged));
    return;
  }
  if (const std::shared_ptr<Note> note = noteAtRow(row))
    center_.post(QLatin1String(NotesTextViewController::Notifications::SelectedNoteChanged), note);
}

void NotesTableViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, as when a minimized window is restored.
  // Reloading then would move the user's selection back to the first note.
  if (event->spontaneous()) return;
  reloadData();
  // Once laid out, the first row has its cell.
  QTimer::singleShot(0, this, [this] { selectFirstNote(); });
}

}  // namespace quillet
