#include "browser/QuilletsAppTableViewController.h"

#include <QMouseEvent>
#include <QSet>
#include <QShowEvent>
#include <QTimer>

#include "browser/AppCell.h"
#include "browser/DeletableTableView.h"
#include "notewindow/QuilletTextViewController.h"
#include "platform/foundation/CanonicalString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/workspace/Workspace.h"
#include "store/AppNameProvider.h"
#include "store/QuilletManager.h"
#include "store/QuilletsSearchController.h"

namespace quillet {

QuilletsAppTableViewController::QuilletsAppTableViewController(QuilletManager& manager, NotificationCenter& center,
                                                               QWidget* parent)
    : QuilletsListPane(manager, center, parent) {
  DeletableTableView* table = tableView();
  table->setNumberOfRows([this] { return int(apps_.size()); });
  table->setTypeSelectText([this](int row) {
    return row < int(apps_.size()) ? AppNameProvider::displayNameForBundleID(apps_[size_t(row)].bundleID) : QString();
  });
  table->setCellFactory([this](int row, int) -> QWidget* {
    if (row < 0 || row >= int(apps_.size())) return nullptr;
    auto* cell = new AppCell;
    cell->setApp(apps_[size_t(row)]);
    return cell;
  });
  table->setDoubleAction([this](DeletableTableView*) { doubleClickedAction(); });
  connect(table, &DeletableTableView::selectionDidChange, this, [this] { tableViewSelectionDidChange(); });
  // Every click counts, on a row or beside the rows; cells hand theirs on to the viewport.
  table->viewport()->installEventFilter(this);

  const auto reloadOn = [this](const char* name) {
    center_.addObserver(QLatin1String(name), this, [this](const Notification&) { reload(); });
  };
  reloadOn(QuilletManager::Notifications::AppNoteCreated);
  reloadOn(QuilletManager::Notifications::DocNoteCreated);
  reloadOn(QuilletManager::Notifications::AppNoteDeleted);
  reloadOn(QuilletManager::Notifications::DocNoteDeleted);
  reloadOn(SearchController::Notifications::ResultsChanged);
}

AppCell* QuilletsAppTableViewController::cellAtRow(int row) const {
  return qobject_cast<AppCell*>(tableView()->viewAt(row, 0));
}

void QuilletsAppTableViewController::refreshApps() {
  apps_.clear();
  QStringList ids;
  QuilletsSearchController& search = manager_.searchController();
  if (search.isSearching()) {
    QSet<QString> seen;
    for (const auto& note : search.results()) {
      const QString id = note->appBundleID();
      if (!seen.contains(canonicalForm(id))) {
        seen.insert(canonicalForm(id));
        ids << id;
      }
    }
  } else {
    ids = manager_.allAppBundleIDs();
  }
  apps_.reserve(size_t(ids.size()));
  // The application note comes from the whole store, also when it did not match the search.
  for (const QString& id : ids) apps_.push_back(App{id, manager_.appNoteForApp(id)});
}

void QuilletsAppTableViewController::reload() {
  refreshApps();
  tableView()->reloadData();
  center_.post(QLatin1String(Notifications::AppsReloaded));
}

void QuilletsAppTableViewController::selectFirstApp() {
  if (apps_.empty()) return;
  tableView()->selectRowAlone(0);
  tableView()->setFocus(Qt::OtherFocusReason);
}

void QuilletsAppTableViewController::tableViewSelectionDidChange() {
  announceSelection(QuilletTextViewController::Notifications::SelectedAppChanged, int(apps_.size()),
                    [this](int row) { return std::any(apps_[size_t(row)]); });
}

void QuilletsAppTableViewController::clickAction() { tableViewSelectionDidChange(); }

void QuilletsAppTableViewController::doubleClickedAction() {
  const int row = tableView()->selectedRow();
  if (row < 0 || row >= int(apps_.size())) return;
  const QString id = apps_[size_t(row)].bundleID;
  QString whyNot;
  if (Workspace::shared().launchApplication(id, &whyNot)) {
    showMessage({});
    return;
  }
  showMessage(QStringLiteral("%1 could not be started: %2.").arg(AppNameProvider::displayNameForBundleID(id), whyNot));
}

void QuilletsAppTableViewController::deleteRow(int row) {
  AppCell* cell = cellAtRow(row);
  if (!cell || !cell->app()) return;
  const QString id = cell->app()->bundleID;
  if (!manager_.appNoteForApp(id)) return;
  askToDelete(cell,
              QStringLiteral("Delete App Note for \"") + AppNameProvider::displayNameForBundleID(id) +
                  QStringLiteral("\" ?"),
              [manager = &manager_, id] { return manager->appNoteForApp(id); });
}

void QuilletsAppTableViewController::rightArrow() { center_.post(QLatin1String(Notifications::SelectDocs)); }

void QuilletsAppTableViewController::showEvent(QShowEvent* event) {
  QuilletsListPane::showEvent(event);
  if (event->spontaneous()) return;
  reload();
  // Once laid out, the first row has its cell.
  QTimer::singleShot(0, this, [this] { selectFirstApp(); });
}

bool QuilletsAppTableViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tableView()->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The press before it has already made the selection.
    clickAction();
  }
  return QuilletsListPane::eventFilter(watched, event);
}

}  // namespace quillet
