/*
 * Keeps a set of URLs in three parts: the joined text, entries that locate each URL in it, and a
 * slot table that leads from a hash to an entry. Inserting appends to the first two and fills one
 * slot; nothing is ever removed, so entry indexes stay valid and probe chains have no gaps.
 */
#include "finder_extension/BadgeURLSet.h"

#include <functional>

namespace quillet {

BadgeURLSet::BadgeURLSet(std::initializer_list<std::string_view> urls) {
  for (std::string_view url : urls) insert(url);
}

std::size_t BadgeURLSet::hashOf(std::string_view url) { return std::hash<std::string_view>{}(url); }

std::size_t BadgeURLSet::find(std::string_view url, std::size_t hash) const {
  if (slots_.empty()) return kEmpty;
  const std::size_t mask = slots_.size() - 1;
  // Probing steps to the next slot and wraps by the mask: with 16 slots, 15 is followed by 0. It
  // ends because growth keeps at least half the slots empty.
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::size_t index = slots_[slot];
    if (index == kEmpty) return kEmpty;
    const Entry& e = entries_[index];
    // Hash and length are compared first, so the text is read only for a likely match.
    if (e.hash == hash && e.length == url.size() && textOf(e) == url) return index;
  }
}

void BadgeURLSet::grow() {
  // At most half full, so that a probe for a URL that is not listed (most of the file manager's
  // requests) ends after a slot or two.
  std::vector<std::size_t> slots(slots_.empty() ? 16 : slots_.size() * 2, kEmpty);
  const std::size_t mask = slots.size() - 1;
  // Only the slots are rebuilt, from the stored hashes; entries and text stay where they are.
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    std::size_t slot = entries_[index].hash & mask;
    while (slots[slot] != kEmpty) slot = (slot + 1) & mask;
    slots[slot] = index;
  }
  slots_ = std::move(slots);
}

bool BadgeURLSet::insert(std::string_view url) {
  const std::size_t hash = hashOf(url);
  if (find(url, hash) != kEmpty) return false;
  // The first insertion makes 16 slots, which hold 8 URLs; the ninth gives 18 > 16 and doubles
  // them to 32. This must precede the probe, which needs an empty slot.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
  // The index and the text offset are the sizes before appending, so the order of these three
  // steps matters.
  slots_[slot] = entries_.size();
  entries_.push_back(Entry{text_.size(), url.size(), hash});
  text_.append(url);
  return true;
}

bool operator==(const BadgeURLSet& a, const BadgeURLSet& b) {
  if (a.size() != b.size()) return false;
  for (const BadgeURLSet::Entry& e : a.entries_) {
    // Members are unique and the sizes equal, so finding each of a's URLs in b is enough. The
    // stored hash is reused, as both sets hash alike.
    if (b.find(a.textOf(e), e.hash) == BadgeURLSet::kEmpty) return false;
  }
  return true;
}

}  // namespace quillet
