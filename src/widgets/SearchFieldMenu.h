#pragma once

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <memory>

class QAction;

namespace quillet {

class SearchController;

// The "Search By" menu of one tab's search, shown from a button at the front of the browser's
// search field while that tab is in front.
class SearchFieldMenu {
 public:
  SearchFieldMenu() = default;
  ~SearchFieldMenu() { install(nullptr, nullptr); }
  SearchFieldMenu(const SearchFieldMenu&) = delete;
  SearchFieldMenu& operator=(const SearchFieldMenu&) = delete;

  // Takes the menu off the field it was on, then puts `search`'s menu on `field` (none: no field).
  void install(QLineEdit* field, SearchController* search);
  QLineEdit* field() const { return field_; }
  QMenu* menu() const { return menu_.get(); }

 private:
  QPointer<QLineEdit> field_;
  QPointer<QAction> action_;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace quillet
