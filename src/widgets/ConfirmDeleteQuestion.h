/*
 * Forwards prompt, buttons and answer blocks to one form, so the popover and the sheet offer the
 * same calls and hold no second copy of that state. Each host creates the form as its own child,
 * so its widget base must come before this class in the base list.
 */
#pragma once

#include "widgets/ConfirmDeleteForm.h"

namespace quillet {

// The fields and answers that the popover and the sheet share, handed on to their form.
class ConfirmDeleteQuestion {
 public:
  using Block = ConfirmDeleteForm::Block;

  QPushButton* yesButton() const { return form_->yesButton(); }
  QPushButton* noButton() const { return form_->noButton(); }
  QLabel* promptLabel() const { return form_->promptLabel(); }
  const QString& promptText() const { return form_->promptText(); }
  void setPromptText(const QString& text) { form_->setPromptText(text); }
  const Block& yesBlock() const { return form_->yesBlock(); }
  void setYesBlock(Block block) { form_->setYesBlock(std::move(block)); }
  const Block& noBlock() const { return form_->noBlock(); }
  void setNoBlock(Block block) { form_->setNoBlock(std::move(block)); }
  void yesClicked() { form_->yesClicked(); }
  void noClicked() { form_->noClicked(); }

 protected:
  explicit ConfirmDeleteQuestion(ConfirmDeleteForm* form) : form_(form) {}
  // Protected and not virtual: a host is not deleted through this base, and the form is left to
  // its Qt parent.
  ~ConfirmDeleteQuestion() = default;

  ConfirmDeleteForm* form_;
};

}  // namespace quillet
