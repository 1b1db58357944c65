/*
 * Hosts the form in a window-modal dialog that beginSheet() opens without blocking, so the answer
 * arrives later through the blocks.
 */
#include "widgets/ConfirmDeleteWindowController.h"

#include <QVBoxLayout>

namespace quillet {

ConfirmDeleteWindowController::ConfirmDeleteWindowController(QWidget* parent)
    : QDialog(parent), ConfirmDeleteQuestion(new ConfirmDeleteForm(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form_);
  // Only the buttons answer: Return presses nothing by itself here.
  form_->yesButton()->setAutoDefault(false);
  form_->noButton()->setAutoDefault(false);
}

void ConfirmDeleteWindowController::beginSheet(QWidget* window) {
  // The flags are passed along because setParent() with a parent alone clears them, which would
  // embed the dialog in the window as a plain child.
  if (window && window != parentWidget()) setParent(window->window(), windowFlags());
  setWindowModality(Qt::WindowModal);
  open();
}

void ConfirmDeleteWindowController::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  form_->showPrompt();
}

}  // namespace quillet
