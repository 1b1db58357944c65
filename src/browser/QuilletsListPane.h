#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <any>
#include <functional>
#include <memory>

#include "widgets/DeleteRowDelegate.h"
#include "widgets/InterTableKeyboardNavigationDelegate.h"

namespace quillet {

class DeletableTableView;
class NotificationCenter;
class Quillet;
class QuilletManager;

// What the application list and the document list of the Quillets tab share: the table, the
// delete button under it (enabled while a row is selected), a line that says why an action did
// not happen, and the delete question.
class QuilletsListPane : public QWidget, public DeleteRowDelegate, public InterTableKeyboardNavigationDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 25;
  struct Messages {
    static constexpr const char* NotDeleted = "The note could not be deleted.";
  };

  DeletableTableView* tableView() const { return tableView_; }
  QPushButton* deleteButton() const { return deleteButton_; }
  // Hidden while all is well.
  QLabel* messageLabel() const { return messageLabel_; }

  void deleteClicked();

 protected:
  QuilletsListPane(QuilletManager& manager, NotificationCenter& center, QWidget* parent);
  ~QuilletsListPane() override;

  // Enables the delete button by the selection, then posts `name` with the selected row's item
  // (`itemAt`), or with nothing when no row is selected; a row beyond `rows` posts nothing.
  void announceSelection(const char* name, int rows, const std::function<std::any(int row)>& itemAt);
  // Empty: hides the line.
  void showMessage(const QString& message);
  // Asks `prompt` beside `cell`; yes deletes the note that `lookUp` finds then. The row may be
  // stale by the time the user answers (the note window may have deleted the note meanwhile), so
  // the note is looked up again by its identifiers, and a note that is gone is left alone.
  void askToDelete(QWidget* cell, const QString& prompt, std::function<std::shared_ptr<Quillet>()> lookUp);

  QuilletManager& manager_;
  NotificationCenter& center_;

 private:
  DeletableTableView* tableView_;
  QPushButton* deleteButton_;
  QLabel* messageLabel_;
  QPointer<QWidget> confirmation_;
};

}  // namespace quillet
