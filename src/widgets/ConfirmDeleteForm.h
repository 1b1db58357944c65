#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace quillet {

// The yes/no question of both delete confirmations, the popover and the sheet: a prompt, two
// buttons and the blocks their caller gave for the answers. The blocks do the deleting and the
// closing; the form knows nothing of either.
class ConfirmDeleteForm : public QWidget {
  Q_OBJECT

 public:
  using Block = std::function<void()>;
  static constexpr const char* kDefaultPrompt = "Delete Me?";

  explicit ConfirmDeleteForm(QWidget* parent = nullptr);

  QPushButton* yesButton() const { return yesButton_; }
  QPushButton* noButton() const { return noButton_; }
  QLabel* promptLabel() const { return promptLabel_; }

  const QString& promptText() const { return promptText_; }
  // Shown at once while the label exists.
  void setPromptText(const QString& text);
  // Puts the prompt text into the label (when it appears).
  void showPrompt();

  const Block& yesBlock() const { return yesBlock_; }
  void setYesBlock(Block block) { yesBlock_ = std::move(block); }
  const Block& noBlock() const { return noBlock_; }
  void setNoBlock(Block block) { noBlock_ = std::move(block); }

  // Run the block of the answer once; without one, nothing happens.
  void yesClicked();
  void noClicked();

 private:
  QPointer<QPushButton> yesButton_;
  QPointer<QPushButton> noButton_;
  QPointer<QLabel> promptLabel_;
  QString promptText_ = QString::fromLatin1(kDefaultPrompt);
  Block yesBlock_;
  Block noBlock_;
};

}  // namespace quillet
