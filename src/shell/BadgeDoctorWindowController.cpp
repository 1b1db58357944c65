#include "shell/BadgeDoctorWindowController.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/appkit/WindowKeys.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/QuilletManager.h"

namespace quillet {

// The table's rows: the manager's badge list as it is at each request, never a copy of it.
class BadgeListModel : public QAbstractTableModel {
 public:
  BadgeListModel(QuilletManager& manager, QObject* parent) : QAbstractTableModel(parent), manager_(manager) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // The table is flat: a valid parent is a cell, and cells have no rows beneath them.
    return parent.isValid() ? 0 : int(manager_.finderNoteURLs().size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
  QVariant data(const QModelIndex& index, int role) const override {
    const QList<QUrl>& urls = manager_.finderNoteURLs();
    // The list may have changed without a word yet (a write that failed posts nothing).
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= urls.size()) return {};
    return BadgeDoctorWindowController::pathOf(urls[index.row()]);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) return QStringLiteral("Badged Files");
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  // The model holds no rows, so a reset only makes the view ask again. It also empties the view's
  // selection without a selectionChanged signal, so the controller's remembered URL survives it
  // and reloadData() can select that row again.
  void reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  QuilletManager& manager_;
};

BadgeDoctorWindowController::BadgeDoctorWindowController() : BadgeDoctorWindowController(Collaborators{}) {}

BadgeDoctorWindowController::BadgeDoctorWindowController(Collaborators c)
    : manager_(c.manager ? *c.manager : QuilletManager::shared()),
      center_(c.center ? *c.center : NotificationCenter::defaultCenter()) {}

// The observer's callback captures this, so the registration must end with the controller.
BadgeDoctorWindowController::~BadgeDoctorWindowController() { center_.removeObserver(this); }

QString BadgeDoctorWindowController::pathOf(const QUrl& url) {
  QString path = url.path(QUrl::FullyDecoded);
  // A folder's URL ends in "/", its path does not.
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

QWidget* BadgeDoctorWindowController::window() {
  // windowDidLoad() must run just once, as it makes the window and also registers the observer.
  if (!window_) windowDidLoad();
  return window_.get();
}

void BadgeDoctorWindowController::windowDidLoad() {
  window_ = std::make_unique<QWidget>(nullptr, Qt::Window);
  window_->setWindowTitle(QStringLiteral("Badge Doctor"));
  window_->setObjectName(QStringLiteral("BadgeDoctorWindow"));
  window_->resize(520, 360);
  auto* layout = new QVBoxLayout(window_.get());
  auto* explanation = new QLabel(QStringLiteral(
      "The files the file manager shows with a Quillet badge. Deleting one takes only its badge away; its note stays."));
  explanation->setWordWrap(true);
  layout->addWidget(explanation);

  model_ = new BadgeListModel(manager_, window_.get());
  tableView_ = new QTableView;
  tableView_->setObjectName(QStringLiteral("tableView"));
  tableView_->setModel(model_);
  tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
  tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tableView_->verticalHeader()->hide();
  tableView_->horizontalHeader()->setStretchLastSection(true);
  tableView_->setWordWrap(false);
  tableView_->setTextElideMode(Qt::ElideMiddle);
  QObject::connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, window_.get(),
                   [this] { tableViewSelectionDidChange(); });
  layout->addWidget(tableView_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  deleteButton_ = new QPushButton(QStringLiteral("Delete"));
  deleteButton_->setObjectName(QStringLiteral("deleteButton"));
  deleteButton_->setAutoDefault(false);
  QObject::connect(deleteButton_, &QPushButton::clicked, window_.get(), [this] { deleteButtonClicked(); });
  buttons->addWidget(deleteButton_);
  layout->addLayout(buttons);
  WindowKeys::closeOnEscape(*window_);
  WindowKeys::closeOnCtrlW(*window_);

  center_.addObserver(QLatin1String(QuilletManager::Notifications::BadgesChanged), this,
                      [this](const Notification&) { handleBadgesChanged(); });
  reloadData();
}

void BadgeDoctorWindowController::showWindow() {
  bringToFront(*window());
}

void BadgeDoctorWindowController::handleBadgesChanged() { reloadData(); }

void BadgeDoctorWindowController::updateDeleteButton() {
  // The table draws a focus frame on its first row when it takes the keyboard with nothing
  // selected; the button says that this row is not chosen.
  if (deleteButton_) deleteButton_->setEnabled(selectedURL_.has_value());
}

void BadgeDoctorWindowController::reloadData() {
  // handleBadgesChanged() can be called before the window exists; there is nothing to refresh
  // then.
  if (!model_) return;
  // Runs on every way out below, once selectedURL_ has its final value.
  const auto updateButton = qScopeGuard([this] { updateDeleteButton(); });
  model_->reload();
  // The highlighted row stays the remembered URL's, wherever the change moved it, so that Delete
  // takes away what the user sees selected; a URL that left the list is forgotten with its row.
  if (!selectedURL_) return;
  // Finds the first equal entry. Should a URL be listed twice, the highlight goes to the one
  // deleteButtonClicked() would remove.
  const qsizetype row = manager_.finderNoteURLs().indexOf(*selectedURL_);
  if (row < 0) {
    selectedURL_.reset();
    return;
  }
  // Keeps the restored highlight from running tableViewSelectionDidChange() as if the user had
  // chosen a row.
  const QSignalBlocker quiet(tableView_->selectionModel());
  tableView_->selectionModel()->select(model_->index(int(row), 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void BadgeDoctorWindowController::tableViewSelectionDidChange() {
  const auto updateButton = qScopeGuard([this] { updateDeleteButton(); });
  const QModelIndexList rows = tableView_->selectionModel()->selectedRows();
  const QList<QUrl>& urls = manager_.finderNoteURLs();
  // The row can lie past the end of a list that shrank unannounced: row 4 with three entries left
  // counts as no selection.
  if (rows.isEmpty() || rows.first().row() >= urls.size()) {
    selectedURL_.reset();
    return;
  }
  selectedURL_ = urls[rows.first().row()];
}

void BadgeDoctorWindowController::deleteButtonClicked() {
  if (!selectedURL_) return;
  // A reference to the manager's own list, so removeAt() changes what the manager then writes.
  QList<QUrl>& urls = manager_.finderNoteURLs();
  const qsizetype index = urls.indexOf(*selectedURL_);
  if (index < 0) return;
  urls.removeAt(index);
  // Forgotten before the write, so that a reload during it has no URL to highlight again, even if
  // the same URL is listed a second time.
  selectedURL_.reset();
  if (tableView_) {
    const QSignalBlocker quiet(tableView_->selectionModel());
    tableView_->clearSelection();
  }
  manager_.writeURLs();
  // Reloads directly rather than relying on the notification, which a failed write does not post;
  // the table then still matches the shortened list.
  reloadData();
}

}  // namespace quillet
