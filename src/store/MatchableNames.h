#pragma once

#include <QString>
#include <cstdint>
#include <unordered_map>

namespace quillet {

class Record;

// The visible names of stored titles in the forms the searches compare, kept from one keystroke
// to the next: cutting the stamp and lower-casing every title afresh on every keystroke was most
// of a search's time. An entry belongs to a record and remembers the stored title it was made
// from; when the record's title is no longer that text (renamed by whatever path, or another
// record now at the same address), the entry is made again, so a change is never missed.
// Entries not asked for during a pass are dropped at its end once they outnumber those that were,
// so the cache never holds more than twice what the last search needed.
class MatchableNames {
 public:
  struct Name {
    QString visible;  // the stored title without its stamp and outer blanks
    QString lowered;  // the Unicode lower-case mapping of `visible`
  };

  // The forms of `storedTitle`, the title `record` has now. The reference holds until the pass ends.
  const Name& of(const Record& record, const QString& storedTitle);

  void beginPass();
  void endPass();

  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    QString stored;
    Name name;
    std::uint64_t pass = 0;
  };
  std::unordered_map<const Record*, Entry> entries_;
  std::uint64_t pass_ = 0;
  std::size_t used_ = 0;  // entries asked for during this pass
};

}  // namespace quillet
