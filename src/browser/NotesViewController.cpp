#include "browser/NotesViewController.h"

#include "widgets/TabPane.h"

#include <QAction>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>

#include "browser/NotesTableViewController.h"
#include "browser/NotesTextViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/NoteManager.h"
#include "store/NoteSearchController.h"

namespace quillet {

NotesViewController::NotesViewController(QWidget* parent)
    : NotesViewController(NoteManager::shared(), NotificationCenter::defaultCenter(), parent) {}

NotesViewController::NotesViewController(NoteManager& manager, NotificationCenter& center, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      manager_(manager),
      center_(center),
      notesTableViewController_(new NotesTableViewController(manager, center, this)),
      notesTextViewController_(new NotesTextViewController(manager, center, this)) {
  setWindowTitle(QStringLiteral("Notes"));
  styleTabPane(*this, *this);
  // Factors 0 and 1 give extra width to the editor when the tab grows, while the list keeps its
  // own.
  setStretchFactor(0, 0);
  setStretchFactor(1, 1);
  QLOG_INFO("connecting : the notes list and the notes editor to the Notes tab");
  center_.addObserver(QLatin1String(SearchController::Notifications::ResultsChanged), this,
                      [this](const Notification&) { handleResultsChanged(); });
}

NotesViewController::~NotesViewController() {
  center_.removeObserver(this);
  // The field is not owned here and may live on, so the menu is taken off it first.
  setSearchField(nullptr);
}

void NotesViewController::setSearchField(QLineEdit* field) {
  searchMenu_.install(field, field ? &manager_.searchController() : nullptr);
}

void NotesViewController::handleResultsChanged() { notesTableViewController_->reloadData(); }

void NotesViewController::showEvent(QShowEvent* event) {
  QSplitter::showEvent(event);
  if (event->spontaneous()) return;
  // The list is 150 wide each time the tab comes on screen.
  const int total = std::max(width(), kListWidth + 1);
  // With a width of 800 and a handle of 5, the list gets 150 and the editor 645.
  setSizes({kListWidth, total - kListWidth - handleWidth()});
}

}  // namespace quillet
