/*
 * Keeps the search text and the bit set of selected fields, and reruns the subclass's search
 * whenever either is set. New text and menu clicks both end in refreshResults, which computes
 * first and posts afterwards, so observers of the notification read the new results.
 */
#include "store/SearchController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "platform/foundation/NotificationCenter.h"

namespace quillet {

SearchController::SearchController(NotificationCenter& center, std::vector<Field> fields)
    : center_(center), fields_(std::move(fields)), beep_([] { QApplication::beep(); }) {
  // Every field starts switched on, so a first search looks everywhere.
  for (const Field& f : fields_) resultsFields_ |= f.bit;
}

SearchController::~SearchController() = default;

void SearchController::setSearchText(const QString& text) {
  searchText_ = text;
  refreshResults();
}

void SearchController::refreshResults() {
  computeResults();
  center_.post(QLatin1String(Notifications::ResultsChanged), resultsChangedObject());
}

std::unique_ptr<QMenu> SearchController::searchMenu() {
  auto menu = std::make_unique<QMenu>(QStringLiteral("Search By"));
  menu->setTitle(QStringLiteral("Search By"));
  for (const Field& field : fields_) {
    QAction* item = menu->addAction(QString::fromUtf8(field.title));
    item->setCheckable(true);
    item->setChecked(isFieldSelected(field.bit));
    // The menu owns the connection, so it ends with the menu.
    QObject::connect(item, &QAction::triggered, menu.get(), [action = field.action, item] { action(item); });
  }
  return menu;
}

std::vector<std::uint64_t> SearchController::singleBitMasks(std::uint64_t value) {
  std::vector<std::uint64_t> masks;
  for (int bit = 0; bit < 64; ++bit) {
    // The one must be 64 bits wide before the shift; a plain int could not reach the upper bits.
    const std::uint64_t mask = std::uint64_t(1) << bit;
    if (value & mask) masks.push_back(mask);
  }
  return masks;
}

void SearchController::toggleField(QAction* sender, std::uint64_t field) {
  if (!sender) return;
  // The field set is the truth: a checkable item has already flipped its own mark when this runs.
  if (!isFieldSelected(field)) {
    // With fields 1 and 2 on, switching off 1 leaves 2; switching off 2 as well finds a single
    // mask, beeps and keeps 2.
    resultsFields_ |= field;
  } else if (singleBitMasks(resultsFields_).size() < 2) {
    if (beep_) beep_();
  } else {
    resultsFields_ &= ~field;
  }
  // Puts back the mark of an item whose switching off was refused. setChecked does not emit
  // triggered, so the action is not run again.
  sender->setChecked(isFieldSelected(field));
  refreshResults();
}

}  // namespace quillet
