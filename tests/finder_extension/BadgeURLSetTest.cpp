/*
 * Checks that the set answers membership by exact string and compares by content alone. The first
 * test grows one set from empty to 5000 URLs, then asks it for members and near misses; the second
 * compares small sets in both directions.
 */
#include "finder_extension/BadgeURLSet.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillet {
namespace {

std::string numbered(int i) { return "file:///home/ann/Documents/project-" + std::to_string(i) + "/file.txt"; }

TEST(BadgeURLSet, HoldsExactlyWhatWasInsertedThroughEveryGrowth) {
  BadgeURLSet set;
  EXPECT_FALSE(set.contains("file:///"));
  EXPECT_FALSE(set.contains(""));
  constexpr int kCount = 5000;
  // insert() returns true only for a string not yet held, so repeating number 17 afterwards must
  // return false and leave the size at 5000.
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(set.insert(numbered(i))) << i;
  EXPECT_FALSE(set.insert(numbered(17)));
  EXPECT_EQ(set.size(), std::size_t(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(set.contains(numbered(i))) << i;
  // Neighbours of members are not members.
  for (const std::string& other : {numbered(kCount), numbered(1).substr(0, numbered(1).size() - 1), numbered(1) + "/",
                                   std::string("file:///home/ann/Documents/project-"), std::string()}) {
    // Near misses include number 5000, one past the last inserted, and number 1 cut short to end
    // in "file.tx".
    EXPECT_FALSE(set.contains(other)) << other;
  }
}

TEST(BadgeURLSet, EqualityIsMembership) {
  const std::string a = "file:///a", b = "file:///b", c = "file:///a/";
  const struct {
    const char* what;
    BadgeURLSet left, right;
    bool equal;
  } cases[] = {
      {"both empty", {}, {}, true},
      {"another order and a duplicate", {a, b}, {b, a, b}, true},
      {"one more member", {a, b}, {a, b, c}, false},
      {"the same size, another member", {a, b}, {a, c}, false},
      {"empty and not", {}, {a}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.left == c.right, c.equal) << c.what;
    EXPECT_EQ(c.right == c.left, c.equal) << c.what;
  }
}

}  // namespace
}  // namespace quillet
