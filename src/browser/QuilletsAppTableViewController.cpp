#include "browser/QuilletsAppTableViewController.h"

#include <QMouseEvent>
#include <QSet>
#include <QShowEvent>
#include <QTimer>

#include "browser/AppCell.h"
#include "notewindow/QuilletTextViewController.h"
#include "platform/foundation/CanonicalString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/workspace/Workspace.h"
#include "store/AppIconProvider.h"
#include "store/AppNameProvider.h"
#include "store/QuilletManager.h"
#include "store/QuilletsSearchController.h"
#include "widgets/DeletableTableView.h"

namespace quillet {

QuilletsAppTableViewController::QuilletsAppTableViewController(QuilletManager& manager, NotificationCenter& center,
                                                               QWidget* parent)
    : QuilletsListPane(manager, center, parent) {
  DeletableTableView* table = tableView();
  // Counting does not refresh apps_, so refreshApps has to run before the table reloads.
  table->setNumberOfRows([this] { return int(apps_.size()); });
  table->setTypeSelectText([this](int row) {
    return row < int(apps_.size()) ? looksOf(apps_[size_t(row)].bundleID).name : QString();
  });
  table->setCellFactory([this](int row, int) -> QWidget* {
    if (row < 0 || row >= int(apps_.size())) return nullptr;
    auto* cell = new AppCell;
    const App& app = apps_[size_t(row)];
    const Looks& looks = looksOf(app.bundleID);
    cell->setApp(app, looks.name, looks.icon);
    return cell;
  });
  table->setDoubleAction([this](DeletableTableView*) { doubleClickedAction(); });
  connect(table, &DeletableTableView::selectionDidChange, this, [this] { tableViewSelectionDidChange(); });
  // Every click counts, on a row or beside the rows; cells hand theirs on to the viewport.
  table->viewport()->installEventFilter(this);

  // The flag tells whether the store itself changed. New search results alter which applications
  // are listed but not the index, so it is kept for them.
  const auto reloadOn = [this](const char* name, bool storeChanged) {
    center_.addObserver(QLatin1String(name), this, [this, storeChanged](const Notification&) {
      if (storeChanged) index_.reset();
      reload();
    });
  };
  reloadOn(QuilletManager::Notifications::AppNoteCreated, true);
  reloadOn(QuilletManager::Notifications::DocNoteCreated, true);
  reloadOn(QuilletManager::Notifications::AppNoteDeleted, true);
  reloadOn(QuilletManager::Notifications::DocNoteDeleted, true);
  reloadOn(SearchController::Notifications::ResultsChanged, false);
}

AppCell* QuilletsAppTableViewController::cellAtRow(int row) const {
  return qobject_cast<AppCell*>(tableView()->viewAt(row, 0));
}

// Looks up name and icon on the first request for an id and keeps them until the next show. The
// reference points into looks_, so use it before another lookup inserts an entry.
const QuilletsAppTableViewController::Looks& QuilletsAppTableViewController::looksOf(const QString& bundleID) {
  auto found = looks_.find(bundleID);
  if (found == looks_.end())
    found = looks_.insert(bundleID, {AppNameProvider::displayNameForBundleID(bundleID), AppIconProvider::iconImagefor(bundleID)});
  return *found;
}

const QuilletsAppTableViewController::StoreIndex& QuilletsAppTableViewController::storeIndex() {
  if (index_) {
    bool current = true;
    for (const auto& note : std::as_const(index_->appNotes)) current = current && !note->isInvalidated();
    if (current) return *index_;
  }
  // The store's index gives the applications and their notes without reading every note.
  StoreIndex index;
  index.ids = manager_.storedAppBundleIDs();
  for (const auto& note : manager_.storedAppNotes()) {
    const QString key = canonicalForm(note->appBundleID());
    if (!note->isInvalidated() && !index.appNotes.contains(key)) index.appNotes.insert(key, note);
  }
  index_ = std::move(index);
  return *index_;
}

void QuilletsAppTableViewController::refreshApps() {
  apps_.clear();
  const StoreIndex& index = storeIndex();
  QStringList ids;
  QuilletsSearchController& search = manager_.searchController();
  if (search.isSearching()) {
    QSet<QString> seen;
    // Rows follow the first match of each application: results from B, A, B give the rows B, A.
    for (const auto& note : search.results()) {
      const QString key = canonicalForm(note->appBundleID());
      if (seen.contains(key)) continue;
      seen.insert(key);
      ids << note->appBundleID();
    }
  } else {
    ids = index.ids;
  }
  // An application without an application note gets a null one in its App.
  apps_.reserve(size_t(ids.size()));
  // The application note comes from the whole store, also when it did not match the search.
  for (const QString& id : ids) apps_.push_back(App{id, index.appNotes.value(canonicalForm(id))});
}

// The order counts: the table reads the new apps_, and AppsReloaded goes out last, so its
// observers find the new rows.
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
  // The payload is a copy of the App, so a later refresh of apps_ does not change what an observer
  // keeps.
  announceSelection(QuilletTextViewController::Notifications::SelectedAppChanged, int(apps_.size()),
                    [this](int row) { return std::any(apps_[size_t(row)]); });
}

// Clicking the row already selected changes no selection, so the click announces it once more.
void QuilletsAppTableViewController::clickAction() { tableViewSelectionDidChange(); }

void QuilletsAppTableViewController::doubleClickedAction() {
  const int row = tableView()->selectedRow();
  if (row < 0 || row >= int(apps_.size())) return;
  const QString id = apps_[size_t(row)].bundleID;
  QString whyNot;
  if (Workspace::shared().launchApplication(id, &whyNot)) {
    // A successful start clears the message of an earlier failed one.
    showMessage({});
    return;
  }
  showMessage(QStringLiteral("%1 could not be started: %2.").arg(AppNameProvider::displayNameForBundleID(id), whyNot));
}

void QuilletsAppTableViewController::deleteRow(int row) {
  AppCell* cell = cellAtRow(row);
  if (!cell || !cell->app()) return;
  // Taken from the cell, so the question concerns the application the user sees in that row.
  const QString id = cell->app()->bundleID;
  // Without an application note there is nothing to delete, and no question is asked.
  if (!manager_.appNoteForApp(id)) return;
  // The note is handed over as a lookup by id instead of a pointer, so each call finds the note
  // the store has at that moment.
  askToDelete(cell,
              QStringLiteral("Delete App Note for \"") + AppNameProvider::displayNameForBundleID(id) +
                  QStringLiteral("\" ?"),
              [manager = &manager_, id] { return manager->appNoteForApp(id); });
}

void QuilletsAppTableViewController::rightArrow() { center_.post(QLatin1String(Notifications::SelectDocs)); }

void QuilletsAppTableViewController::showEvent(QShowEvent* event) {
  QuilletsListPane::showEvent(event);
  if (event->spontaneous()) return;
  // Both caches go before the reload, so names, icons and notes are read afresh each time the pane
  // appears.
  looks_.clear();
  index_.reset();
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
  // The click is only observed: the base class still gets the event and decides whether it goes
  // on.
  return QuilletsListPane::eventFilter(watched, event);
}

}  // namespace quillet
