/*
 * Builds the delete question from the title as the user sees it and ties the popover's two answers
 * to the caller's callback.
 */
#include "browser/TaskDeletePrompt.h"

#include <QPointer>

#include "store/CreationStamp.h"
#include "widgets/ConfirmDeleteViewController.h"

namespace quillet {

QString TaskDeletePrompt::textFor(const QString& storedTitle) {
  return QStringLiteral("Delete \"") + CreationStamp::visibleName(storedTitle) + QStringLiteral("\" ?");
}

ConfirmDeleteViewController* TaskDeletePrompt::present(QWidget* owner, QWidget* cell, const QString& storedTitle,
                                                       std::function<void()> deleteItem) {
  auto* prompt = new ConfirmDeleteViewController(owner);
  prompt->setPromptText(textFor(storedTitle));
  // Running deleteItem may end with the popover destroyed; the guarded pointer then reads null and
  // dismiss is skipped.
  QPointer<ConfirmDeleteViewController> asked(prompt);
  prompt->setYesBlock([asked, deleteItem = std::move(deleteItem)] {
    deleteItem();
    if (asked) asked->dismiss();
  });
  prompt->setNoBlock([asked] {
    if (asked) asked->dismiss();
  });
  prompt->showRelativeTo(cell);
  return prompt;
}

}  // namespace quillet
