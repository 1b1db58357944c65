#pragma once

#include <QUrl>
#include <memory>
#include <optional>

#include "widgets/ShellWindowController.h"

class QPushButton;
class QTableView;
class QWidget;

namespace quillet {

class BadgeListModel;
class NotificationCenter;
class QuilletManager;

// The badge maintenance window: every file the file manager badges, one path a row, and a button
// that takes the selected one off the badge list (its quillet and note file stay). The rows are
// the quillet manager's list itself, read afresh, and follow every change of it.
class BadgeDoctorWindowController : public ShellWindowController {
 public:
  struct Collaborators {
    QuilletManager* manager = nullptr;     // null: the shared one
    NotificationCenter* center = nullptr;  // where the manager announces its list; null: the default center
  };

  BadgeDoctorWindowController();
  explicit BadgeDoctorWindowController(Collaborators collaborators);
  ~BadgeDoctorWindowController() override;
  BadgeDoctorWindowController(const BadgeDoctorWindowController&) = delete;
  BadgeDoctorWindowController& operator=(const BadgeDoctorWindowController&) = delete;

  void showWindow() override;

  void handleBadgesChanged();
  void tableViewSelectionDidChange();
  // Takes the remembered URL's first entry off the list and publishes the list; the selection
  // goes with it, so that a second click finds nothing to delete.
  void deleteButtonClicked();

  // The badge list's path for `url`, as a row shows it.
  static QString pathOf(const QUrl& url);

  const std::optional<QUrl>& selectedURL() const { return selectedURL_; }

  // The window, made on first use.
  QWidget* window();
  QTableView* tableView() const { return tableView_; }
  QPushButton* deleteButton() const { return deleteButton_; }

 private:
  void windowDidLoad();
  void reloadData();
  void updateDeleteButton();

  QuilletManager& manager_;
  NotificationCenter& center_;
  std::optional<QUrl> selectedURL_;
  std::unique_ptr<QWidget> window_;
  // The window's parts, owned by it.
  BadgeListModel* model_ = nullptr;
  QTableView* tableView_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
};

}  // namespace quillet
