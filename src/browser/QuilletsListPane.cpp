#include "browser/QuilletsListPane.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/Quillet.h"
#include "store/QuilletManager.h"
#include "widgets/ConfirmDeleteViewController.h"
#include "widgets/CustomRowView.h"
#include "widgets/DeletableTableView.h"

namespace quillet {

QuilletsListPane::QuilletsListPane(QuilletManager& manager, NotificationCenter& center, QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      center_(center),
      tableView_(new DeletableTableView(this)),
      deleteButton_(new QPushButton(QStringLiteral("−"), this)),
      messageLabel_(new QLabel(this)) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  deleteButton_->setToolTip(QStringLiteral("Delete Note"));
  deleteButton_->setFlat(true);
  deleteButton_->setFixedSize(24, 22);
  // Keeps the keyboard focus in the table when the button is clicked.
  deleteButton_->setFocusPolicy(Qt::NoFocus);
  deleteButton_->setEnabled(false);
  messageLabel_->setWordWrap(true);
  messageLabel_->setStyleSheet(QStringLiteral("color: #B00020;"));
  messageLabel_->hide();

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 2, 4, 2);
  buttons->addWidget(deleteButton_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tableView_, 1);
  layout->addWidget(messageLabel_);
  layout->addLayout(buttons);
  connect(deleteButton_, &QPushButton::clicked, this, [this] { deleteClicked(); });

  tableView_->setDeleteDelegate(this);
  tableView_->setKeyboardDelegate(this);
  tableView_->setRowHeight(kRowHeight);
  tableView_->setRowViewFactory([](int) { return CustomRowView(); });
}

// The derived list's members are already destroyed here, while the table lives until the QWidget
// destructor deletes the children. A notification or signal in between would run lambdas that read
// those members, so both ways are cut first. Removing an event filter that was not installed does
// nothing, so the call suits either list.
QuilletsListPane::~QuilletsListPane() {
  center_.removeObserver(this);
  // The table outlives the lists' own parts while the widget's children go.
  disconnect(tableView_, nullptr, this, nullptr);
  tableView_->viewport()->removeEventFilter(this);
  if (confirmation_) confirmation_->close();
}

void QuilletsListPane::deleteClicked() { deleteRow(tableView_->selectedRow()); }

void QuilletsListPane::announceSelection(const char* name, int rows, const std::function<std::any(int)>& itemAt) {
  deleteButton_->setEnabled(tableView_->hasSelection());
  const int row = tableView_->selectedRow();
  if (row < 0) {
    center_.post(QLatin1String(name));
    return;
  }
  // A row past the end means the table is behind the caller's data: with 3 rows, row 2 is posted
  // and row 3 is dropped silently.
  if (row < rows) center_.post(QLatin1String(name), itemAt(row));
}

void QuilletsListPane::showMessage(const QString& message) {
  messageLabel_->setText(message);
  messageLabel_->setVisible(!message.isEmpty());
}

void QuilletsListPane::askToDelete(QWidget* cell, const QString& prompt,
                                   std::function<std::shared_ptr<Quillet>()> lookUp) {
  if (confirmation_) confirmation_->close();
  auto* popover = new ConfirmDeleteViewController(this);
  confirmation_ = popover;
  popover->setPromptText(prompt);
  const QPointer<ConfirmDeleteViewController> guard(popover);
  const QPointer<QuilletsListPane> self(this);
  // The pane and the popover can each be gone when the answer comes, so both are held as QPointer
  // and tested. Without the pane, the lookup is not even run.
  popover->setYesBlock([self, guard, lookUp = std::move(lookUp)] {
    if (self) {
      if (const std::shared_ptr<Quillet> note = lookUp()) {
        self->showMessage(self->manager_.deleteNote(note) ? QString() : QString::fromUtf8(Messages::NotDeleted));
      } else {
        QLOG_INFO("the note was deleted while its deletion was asked about; nothing is deleted");
      }
    }
    // Tested only after the deletion, since whatever the deletion sets off may have destroyed the
    // popover.
    if (guard) guard->dismiss();
  });
  popover->setNoBlock([guard] {
    if (guard) guard->dismiss();
  });
  popover->showRelativeTo(cell);
}

}  // namespace quillet
