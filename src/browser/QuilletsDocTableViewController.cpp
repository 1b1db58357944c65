#include "browser/QuilletsDocTableViewController.h"

#include <QShowEvent>

#include "browser/DocCell.h"
#include "browser/QuilletsAppTableViewController.h"
#include "context/NoteSourceOpener.h"
#include "notewindow/QuilletTextViewController.h"
#include "platform/foundation/CanonicalString.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/QuilletManager.h"
#include "store/SearchController.h"
#include "widgets/DeletableTableView.h"

namespace quillet {

QuilletsDocTableViewController::QuilletsDocTableViewController(QuilletManager& manager, NotificationCenter& center,
                                                               QWidget* parent)
    : QuilletsListPane(manager, center, parent) {
  DeletableTableView* table = tableView();
  table->setNumberOfRows([this] { return int(quillets_.size()); });
  table->setTypeSelectText([this](int row) {
    return row < int(quillets_.size()) ? quillets_[size_t(row)]->docID() : QString();
  });
  // The vector may be shorter than when the table last counted its rows, so a row outside it gets
  // no cell. The cell receives the id and the note, which lets deleteRow() work from what the row
  // shows.
  table->setCellFactory([this](int row, int) -> QWidget* {
    if (row < 0 || row >= int(quillets_.size())) return nullptr;
    const std::shared_ptr<Quillet>& note = quillets_[size_t(row)];
    auto* cell = new DocCell;
    cell->setDoc(Document{note->docID(), note});
    return cell;
  });
  table->setDoubleAction([this](DeletableTableView*) { doubleClickedAction(); });
  connect(table, &DeletableTableView::selectionDidChange, this, [this] { tableViewSelectionDidChange(); });

  // These observers are registered under this, and the base class destructor takes them off by the
  // same pointer; one registered under another owner would stay behind.
  center_.addObserver(QLatin1String(QuilletTextViewController::Notifications::SelectedAppChanged), this,
                      [this](const Notification& n) { handleSelectedAppChanged(n); });
  center_.addObserver(QLatin1String(QuilletsAppTableViewController::Notifications::AppsReloaded), this,
                      [this](const Notification&) { reload(); });
  center_.addObserver(QLatin1String(QuilletManager::Notifications::DocNoteCreated), this,
                      [this](const Notification& n) { handleDocNoteCreated(n); });
  // Which note was deleted does not matter here: fetching again gives the right rows whichever
  // application it belonged to.
  center_.addObserver(QLatin1String(QuilletManager::Notifications::DocNoteDeleted), this,
                      [this](const Notification&) { reload(); });
  center_.addObserver(QLatin1String(SearchController::Notifications::ResultsChanged), this,
                      [this](const Notification&) { searchResultsChanged(); });
}

// The cast turns a missing widget and a widget of another class alike into null, so callers test
// the result.
DocCell* QuilletsDocTableViewController::cellAtRow(int row) const {
  return qobject_cast<DocCell*>(tableView()->viewAt(row, 0));
}

// Without a current application the list becomes empty. The vector is replaced first, because the
// table asks for its row count and cells through lambdas that read it.
void QuilletsDocTableViewController::reload() {
  quillets_ = currentApp_ ? manager_.docNotesForApp(currentApp_->bundleID) : std::vector<std::shared_ptr<Quillet>>();
  tableView()->reloadData();
}

void QuilletsDocTableViewController::showApp(std::optional<App> app) {
  currentApp_ = std::move(app);
  // The reload forgets the selection, which announces that no note is selected.
  reload();
  tableView()->selectRowAlone(-1);
}

void QuilletsDocTableViewController::handleSelectedAppChanged(const Notification& notification) {
  const App* app = notification.objectAs<App>();
  // The application with the id kOwnBundleID is treated like no selection at all, so its document
  // list stays empty.
  if (app && !canonicallyEqual(app->bundleID, QLatin1String(QuilletManager::kOwnBundleID))) {
    showApp(*app);
  } else {
    showApp(std::nullopt);
  }
}

void QuilletsDocTableViewController::searchResultsChanged() { showApp(std::nullopt); }

void QuilletsDocTableViewController::handleDocNoteCreated(const Notification& notification) {
  const auto* note = notification.objectAs<std::shared_ptr<Quillet>>();
  // A note of another application changes no row here, so the list and its selection are left
  // alone. The payload points to a shared pointer, and both can be null.
  if (currentApp_ && note && *note && canonicallyEqual((*note)->appBundleID(), currentApp_->bundleID)) reload();
}

void QuilletsDocTableViewController::selectFirstDoc() {
  if (quillets_.empty()) return;
  tableView()->selectRowAlone(0);
}

void QuilletsDocTableViewController::tableViewSelectionDidChange() {
  // The lambda needs no range check, as announceSelection() calls it only for a row from 0 up to
  // the given size. It copies the shared pointer, so an observer can keep the note after the next
  // reload.
  announceSelection(QuilletTextViewController::Notifications::SelectedDocChanged, int(quillets_.size()),
                    [this](int row) { return std::any(quillets_[size_t(row)]); });
}

void QuilletsDocTableViewController::doubleClickedAction() {
  const int row = tableView()->selectedRow();
  if (row < 0 || row >= int(quillets_.size())) return;
  const std::shared_ptr<Quillet>& note = quillets_[size_t(row)];
  if (note->isInvalidated()) return;
  QString whyNot;
  if (NoteSourceOpener::openSourceOf(*note, &whyNot)) {
    showMessage({});
    return;
  }
  // Both values go in with one arg() call, so an id such as "a%2Fb" keeps its "%2". In chained
  // calls the second would replace that part with the reason as well.
  showMessage(QStringLiteral("%1 could not be opened: %2.").arg(note->docID(), whyNot));
}

void QuilletsDocTableViewController::deleteRow(int row) {
  DocCell* cell = cellAtRow(row);
  if (!cell || !cell->doc() || !cell->doc()->note) return;
  const QString docID = cell->doc()->path;
  const std::shared_ptr<Quillet> note = QuilletManager::docNoteFor(docID, quillets_);
  if (!note) return;
  const QString bundleID = note->appBundleID();
  // By the time the user answers, the row, its cell and the vector may have changed. The lambda
  // therefore holds the manager and the two ids, no row number and no note.
  askToDelete(cell, QStringLiteral("Delete doc note for \"") + docID + QStringLiteral("\" ?"),
              [manager = &manager_, bundleID, docID] { return manager->noteFor(bundleID, docID); });
}

void QuilletsDocTableViewController::leftArrow() { center_.post(QLatin1String(Notifications::SelectApps)); }
void QuilletsDocTableViewController::rightArrow() { center_.post(QLatin1String(Notifications::SelectTextView)); }

void QuilletsDocTableViewController::showEvent(QShowEvent* event) {
  QuilletsListPane::showEvent(event);
  // A spontaneous event comes from the window system, as when a minimised window is restored, and
  // needs no new fetch.
  if (!event->spontaneous()) reload();
}

}  // namespace quillet
