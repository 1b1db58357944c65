/*
 * Wraps the shared form in a popup frame. showRelativeTo sizes, places and shows it, and showEvent
 * then fills in the prompt. Return becomes a click on the yes button, and closeEvent reports the
 * end through closed().
 */
#include "browser/ConfirmDeleteViewController.h"

#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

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
  // Without auto-default the focused no button ignores Return, which then climbs to keyPressEvent
  // below.
  form_->noButton()->setAutoDefault(false);
  form_->yesButton()->setAutoDefault(false);
}

void ConfirmDeleteViewController::showRelativeTo(QWidget* anchor) {
  // The size must be settled first, since the centring and clamping below use it.
  adjustSize();
  if (anchor) {
    const QPoint rightEdge = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() / 2));
    QPoint origin(rightEdge.x(), rightEdge.y() - height() / 2);
    if (const QScreen* screen = anchor->screen()) {
      const QRect area = screen->availableGeometry();
      // On a screen spanning 0 to 1919, a popover 300 wide wanted at 1800 moves to 1619. The inner
      // max keeps the upper bound from falling below the lower one, which std::clamp requires.
      origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - width())));
      origin.setY(std::clamp(origin.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(origin);
  }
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
  emit closed();
}

}  // namespace quillet
