#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quillet {

class ConfirmDeleteViewController;

// The question before a task list or a task is deleted: a popover beside the row's cell whose
// yes deletes and closes, whose no only closes; clicking elsewhere closes it and deletes nothing.
class TaskDeletePrompt {
 public:
  // "Delete "<shown name>" ?"
  static QString textFor(const QString& storedTitle);
  // Opens the popover (owned by `owner`, so a reload of the table does not take it away).
  static ConfirmDeleteViewController* present(QWidget* owner, QWidget* cell, const QString& storedTitle,
                                              std::function<void()> deleteItem);
};

}  // namespace quillet
