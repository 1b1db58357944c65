#include "store/MatchableNames.h"

#include "store/CreationStamp.h"

namespace quillet {

const MatchableNames::Name& MatchableNames::of(const Record& record, const QString& storedTitle) {
  Entry& entry = entries_[&record];
  if (entry.pass != pass_) {
    entry.pass = pass_;
    ++used_;
  }
  // A new entry's empty forms are already right for an empty title.
  if (entry.stored != storedTitle) {
    entry.stored = storedTitle;
    entry.name.visible = CreationStamp::visibleName(storedTitle);
    entry.name.lowered = entry.name.visible.toLower();
  }
  return entry.name;
}

void MatchableNames::beginPass() {
  ++pass_;
  used_ = 0;
}

void MatchableNames::endPass() {
  // Swept only once the unused outnumber the used: a search that alternates between two texts
  // asks for different titles each time (a list found by its title has its tasks skipped), and
  // sweeping every pass would cost as much as it saves.
  if (entries_.size() <= 2 * used_) return;
  std::erase_if(entries_, [this](const auto& item) { return item.second.pass != pass_; });
}

}  // namespace quillet
