#pragma once

#include <QString>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>

namespace quillet {

class NotificationCenter;

// What the three searches of the browser have in common: the search text, the selected fields
// (a bit set), the "Search By" menu that switches fields on and off, and the announcement of
// every refresh. Each search computes its own results.
class SearchController {
 public:
  struct Notifications {
    static constexpr const char* ResultsChanged = "ResultsChanged";
  };

  virtual ~SearchController();
  SearchController(const SearchController&) = delete;
  SearchController& operator=(const SearchController&) = delete;

  const QString& searchText() const { return searchText_; }
  // Stores the text and refreshes, also when the text is unchanged.
  void setSearchText(const QString& text);
  bool isSearching() const { return !searchText_.isEmpty(); }

  std::uint64_t resultsFields() const { return resultsFields_; }
  bool isFieldSelected(std::uint64_t field) const { return (resultsFields_ & field) != 0; }

  // Recomputes the results and posts "ResultsChanged", also when nothing changed.
  void refreshResults();

  // A new menu titled "Search By": one checkable item per field, checked when it is selected.
  std::unique_ptr<QMenu> searchMenu();

  // The set bits of `value`, lowest first: 5 gives [1, 4].
  static std::vector<std::uint64_t> singleBitMasks(std::uint64_t value);

  // The system beep that refuses switching off the last field; tests listen to it.
  void setBeepForTesting(std::function<void()> beep) { beep_ = std::move(beep); }

 protected:
  struct Field {
    std::uint64_t bit;
    const char* title;
    std::function<void(QAction* sender)> action;
  };

  SearchController(NotificationCenter& center, std::vector<Field> fields);

  // The field action every menu item runs: switch the field on, or off unless it is the last
  // one (then beep), and refresh either way. No item, no change.
  void toggleField(QAction* sender, std::uint64_t field);

  virtual void computeResults() = 0;
  // The object "ResultsChanged" carries.
  virtual std::any resultsChangedObject() { return {}; }

  // An empty search text is contained in nothing.
  bool matches(const QString& haystack, const QString& needle) const {
    return !needle.isEmpty() && haystack.contains(needle);
  }

  // Results as they were found, without those deleted since.
  template <class T>
  static std::vector<std::shared_ptr<T>> withoutDeleted(const std::vector<std::shared_ptr<T>>& records) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(records.size());
    for (const auto& r : records)
      if (r && !r->isInvalidated()) out.push_back(r);
    return out;
  }

  NotificationCenter& center_;

 private:
  std::vector<Field> fields_;
  std::uint64_t resultsFields_ = 0;
  QString searchText_;
  std::function<void()> beep_;
};

}  // namespace quillet
