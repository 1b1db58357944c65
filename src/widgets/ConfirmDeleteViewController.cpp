/*
 * Wraps the form in a popup frame that is placed beside an anchor, shown, and deleted after
 * closing. Return and Enter go through the yes button's click, so they run the same block as the
 * mouse.
 */
#include "widgets/ConfirmDeleteViewController.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/appkit/WindowPlacement.h"

namespace quillet {

ConfirmDeleteViewController::ConfirmDeleteViewController(QWidget* parent)
    : QFrame(parent, Qt::Popup), ConfirmDeleteQuestion(new ConfirmDeleteForm(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form_);
  // Return belongs to the yes button wherever the focus is in the popover.
  form_->yesButton()->setDefault(true);
  // With auto-default on, a focused no button would take Return for itself instead of leaving it
  // to keyPressEvent().
  form_->noButton()->setAutoDefault(false);
  form_->yesButton()->setAutoDefault(false);
}

void ConfirmDeleteViewController::showRelativeTo(QWidget* anchor) {
  adjustSize();
  if (anchor) WindowPlacement::placePopover(*this, *anchor);
  show();
  form_->yesButton()->setFocus(Qt::PopupFocusReason);
}

void ConfirmDeleteViewController::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  form_->showPrompt();
}

void ConfirmDeleteViewController::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    form_->yesButton()->click();
    return;
  }
  QFrame::keyPressEvent(event);
}

void ConfirmDeleteViewController::closeEvent(QCloseEvent* event) {
  QFrame::closeEvent(event);
  // Deletion on close is deferred to the event loop, so receivers of closed() still find a live
  // popover.
  emit closed();
}

}  // namespace quillet
