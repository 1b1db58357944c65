#pragma once

#include <QDialog>

#include "widgets/ConfirmDeleteQuestion.h"

namespace quillet {

// The delete question as a sheet: a dialog, modal to its parent window only. The blocks end it
// with endSheet().
class ConfirmDeleteWindowController : public QDialog, public ConfirmDeleteQuestion {
  Q_OBJECT

 public:
  explicit ConfirmDeleteWindowController(QWidget* parent = nullptr);

  // Shows the question on `window` (its parent when none), modal to that window only.
  void beginSheet(QWidget* window = nullptr);
  void endSheet() { done(QDialog::Accepted); }

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the window's close button answer nothing: the blocks decide.
  void reject() override {}
};

}  // namespace quillet
