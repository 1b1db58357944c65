#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The badged URLs as one open-addressing table over one block of text: re-reading a list of
// thousands of URLs then costs a copy of their bytes and a hash each, not an allocation each,
// and a lookup by a file manager's URI allocates nothing either.
class BadgeURLSet {
 public:
  BadgeURLSet() = default;
  BadgeURLSet(std::initializer_list<std::string_view> urls);

  // False when `url` was already a member.
  bool insert(std::string_view url);
  bool contains(std::string_view url) const { return find(url, hashOf(url)) != kEmpty; }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The same members, in whatever order each was built.
  friend bool operator==(const BadgeURLSet& a, const BadgeURLSet& b);

 private:
  struct Entry {
    std::size_t offset;  // into text_
    std::size_t length;
    std::size_t hash;
  };
  static constexpr std::size_t kEmpty = ~std::size_t(0);

  static std::size_t hashOf(std::string_view url);
  std::string_view textOf(const Entry& e) const { return std::string_view(text_).substr(e.offset, e.length); }
  // The index in entries_ of `url`, or kEmpty.
  std::size_t find(std::string_view url, std::size_t hash) const;
  void grow();

  std::string text_;              // every member's bytes, one after another
  std::vector<Entry> entries_;
  std::vector<std::size_t> slots_;  // indexes into entries_ or kEmpty; a power of two long
};

}  // namespace quillet
