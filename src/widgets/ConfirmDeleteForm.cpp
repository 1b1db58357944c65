/*
 * Lays out a word-wrapped prompt above two buttons and turns each click into one call of the block
 * stored for that answer. setPromptText() keeps the text and passes it to the label; the popover
 * and the sheet call showPrompt() again when they appear. Neither answer hides the form by itself.
 */
#include "widgets/ConfirmDeleteForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillet {

ConfirmDeleteForm::ConfirmDeleteForm(QWidget* parent) : QWidget(parent) {
  // The label starts empty; the default prompt reaches it through showPrompt().
  promptLabel_ = new QLabel(this);
  promptLabel_->setWordWrap(true);
  promptLabel_->setMaximumWidth(320);
  yesButton_ = new QPushButton(tr("Delete"), this);
  noButton_ = new QPushButton(tr("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(noButton_);
  buttons->addWidget(yesButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->addWidget(promptLabel_);
  layout->addLayout(buttons);
  connect(yesButton_, &QPushButton::clicked, this, [this] { yesClicked(); });
  connect(noButton_, &QPushButton::clicked, this, [this] { noClicked(); });
}

void ConfirmDeleteForm::setPromptText(const QString& text) {
  promptText_ = text;
  showPrompt();
}

void ConfirmDeleteForm::showPrompt() {
  if (promptLabel_) promptLabel_->setText(promptText_);
}

void ConfirmDeleteForm::yesClicked() {
  // The block may close and free the question; it runs on a copy.
  if (Block block = yesBlock_) block();
}

void ConfirmDeleteForm::noClicked() {
  if (Block block = noBlock_) block();
}

}  // namespace quillet
