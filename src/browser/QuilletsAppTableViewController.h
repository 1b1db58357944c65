#pragma once

#include <QHash>
#include <QIcon>
#include <optional>
#include <vector>

#include "browser/QuilletsListPane.h"
#include "store/App.h"

namespace quillet {

class AppCell;
struct Notification;

// The application list of the Quillets tab: one row per application that has notes (during a
// search, per application with matching notes), each carrying its application note, if any. It
// announces the selected application ("SelectedAppChanged", an App or nothing) on every selection
// change and every click, launches the application on a double click, deletes an application
// note after the confirmation popover, and rebuilds its rows whenever a note is created or
// deleted or any search's results change ("AppsReloaded" then). It never calls the other panes.
//
// A launch that cannot work (the desktop file gone, an Exec= line that is malformed or names a
// missing program) is refused, and the line under the list says why.
class QuilletsAppTableViewController : public QuilletsListPane {
  Q_OBJECT

 public:
  struct Notifications {
    static constexpr const char* AppsReloaded = "AppsReloaded";
    static constexpr const char* SelectDocs = "SelectDocs";
  };

  QuilletsAppTableViewController(QuilletManager& manager, NotificationCenter& center, QWidget* parent = nullptr);

  DeletableTableView* appsTableView() const { return tableView(); }
  const std::vector<App>& apps() const { return apps_; }
  AppCell* cellAtRow(int row) const;

  void reload();
  void refreshApps();
  void selectFirstApp();
  void clickAction();
  void doubleClickedAction();
  void tableViewSelectionDidChange();
  void deleteRow(int row) override;
  void leftArrow() override {}
  void rightArrow() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Looks {
    QString name;
    QIcon icon;
  };
  // Read from the application registry once while the tab is on screen: every rebuild (each
  // search keystroke) shows the same applications again. Forgotten when the tab is shown anew, so
  // an application installed or removed meanwhile shows as it now is.
  const Looks& looksOf(const QString& bundleID);

  std::vector<App> apps_;
  QHash<QString, Looks> looks_;
  // The whole store's applications in the order of their first note, and their application notes.
  // A search keystroke changes neither, so they are read again only after a note was created or
  // deleted, when the tab is shown anew, or when a note they hold is gone.
  struct StoreIndex {
    QStringList ids;
    QHash<QString, std::shared_ptr<Quillet>> appNotes;  // by canonical bundle id
  };
  const StoreIndex& storeIndex();
  std::optional<StoreIndex> index_;
};

}  // namespace quillet
