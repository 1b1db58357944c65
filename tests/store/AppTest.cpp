/*
 * Checks that App values compare and hash by bundle id alone, so the attached note never affects
 * their place in a set.
 */
#include "store/App.h"

#include <QSet>
#include <gtest/gtest.h>
#include <unordered_set>

namespace quillet {
namespace {

TEST(App, EqualityAndHashFollowTheBundleIdAlone) {
  auto note = std::make_shared<Quillet>();
  const App withNote{QStringLiteral("org.gnome.gedit"), note};
  const App withOtherNote{QStringLiteral("org.gnome.gedit"), std::make_shared<Quillet>()};
  const App withoutNote{QStringLiteral("org.gnome.gedit"), nullptr};
  const App other{QStringLiteral("firefox"), note};
  EXPECT_EQ(withNote, withOtherNote);
  EXPECT_EQ(withNote, withoutNote);
  EXPECT_NE(withNote, other);
  EXPECT_EQ(qHash(withNote), qHash(withoutNote));
  EXPECT_EQ(std::hash<App>()(withNote), std::hash<App>()(withoutNote));
  EXPECT_EQ((QSet<App>{withNote, withoutNote, other}).size(), 2);
  // The two ids spell the same word with a composed and a decomposed accent. They collapse to one
  // entry only if equality and hash both treat the spellings as the same.
  EXPECT_EQ((std::unordered_set<App>{App{QStringLiteral("caf\u00e9")}, App{QStringLiteral("cafe\u0301")}}).size(), 1u);
}

}  // namespace
}  // namespace quillet
