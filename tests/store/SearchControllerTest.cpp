/*
 * Checks the search controllers: how a fields value splits into single bits, when a refresh is
 * announced, and how the Search By menu switches fields. The fixture opens a fresh store and hands
 * it, with a notification center of its own, to the controllers built in the tests. A recorder on
 * that center counts ResultsChanged posts, so a refresh is observed through its post and not
 * through the results.
 */
#include "store/SearchController.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "store/NoteSearchController.h"
#include "store/QuilletsSearchController.h"
#include "store/TasksSearchController.h"

namespace quillet {
namespace {

TEST(SearchControllerTest, SingleBitMasks) {
  // 5 is binary 101 and splits into 1 and 4, lowest bit first; 0 gives an empty list. The last row
  // needs the full 64 bits, so a narrower mask would lose it.
  const struct {
    std::uint64_t value;
    std::vector<std::uint64_t> masks;
  } cases[] = {{0, {}}, {5, {1, 4}}, {7, {1, 2, 4}}, {std::uint64_t(1) << 63, {std::uint64_t(1) << 63}}};
  for (const auto& c : cases) EXPECT_EQ(SearchController::singleBitMasks(c.value), c.masks) << c.value;
}

class SearchControllersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::removeDefaultStore();
    db_ = RecordStore::open();
    ASSERT_TRUE(db_);
  }
  std::shared_ptr<ObjectStore> db_;
  NotificationCenter center_;
  // Must stay below center_: members are built in declaration order, and the recorder registers
  // with the center as it is built.
  test::RecordingObserver posts_{center_, {"ResultsChanged"}};
};

TEST_F(SearchControllersTest, EveryControllerStartsWithAllFieldsAndPostsEveryRefresh) {
  QuilletsSearchController quillets(db_, center_);
  NoteSearchController notes(db_, center_);
  TasksSearchController tasks(db_, center_);
  const struct {
    SearchController* controller;
    std::uint64_t fields;
    bool postsItself;
  } cases[] = {{&quillets, 7, false}, {&notes, 3, false}, {&tasks, 3, true}};
  for (const auto& c : cases) {
    // The three controllers share one recorder, so it is emptied to make the count of 3 below
    // belong to this controller alone.
    posts_.clear();
    EXPECT_EQ(c.controller->resultsFields(), c.fields);
    EXPECT_FALSE(c.controller->isSearching());
    c.controller->setSearchText(QString());
    c.controller->setSearchText(QStringLiteral("x"));
    c.controller->setSearchText(QStringLiteral("x"));  // unchanged text refreshes too
    EXPECT_EQ(posts_.names().size(), 3);
    // objectAs gives null when the posted object is not of the asked type. The stored object is
    // itself a pointer, hence the second dereference below.
    const auto* object = posts_.notifications().back().objectAs<TasksSearchController*>();
    EXPECT_EQ(object != nullptr, c.postsItself);
    if (object) {
      EXPECT_EQ(*object, &tasks);
    }
  }
}

TEST_F(SearchControllersTest, TheSearchMenuSwitchesFieldsButNeverTheLastOne) {
  NoteSearchController notes(db_, center_);
  int beeps = 0;
  notes.setBeepForTesting([&] { ++beeps; });
  auto menu = notes.searchMenu();
  EXPECT_EQ(menu->title(), QStringLiteral("Search By"));
  const auto items = menu->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Name"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("Note"));
  EXPECT_TRUE(items[0]->isChecked() && items[1]->isChecked());

  items[1]->trigger();  // Note off
  EXPECT_EQ(notes.resultsFields(), NoteSearchController::SearchFields::Name);
  EXPECT_FALSE(items[1]->isChecked());
  EXPECT_EQ(posts_.names().size(), 1);

  items[0]->trigger();  // the last field: beep, stays, still refreshes
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(notes.resultsFields(), NoteSearchController::SearchFields::Name);
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_EQ(posts_.names().size(), 2);

  items[1]->trigger();  // Note on again
  EXPECT_EQ(notes.resultsFields(), 3u);
  EXPECT_TRUE(items[1]->isChecked());
  // A fresh menu mirrors the fields; an action without a menu item does nothing.
  notes.filterNote(nullptr);
  EXPECT_EQ(posts_.names().size(), 3);
  // Note was on, so this call turns it off. The menu built next must take its checks from the
  // fields, not from the older menu.
  notes.filterNote(items[1]);
  const auto freshMenu = notes.searchMenu();
  const auto fresh = freshMenu->actions();
  EXPECT_TRUE(fresh[0]->isChecked());
  EXPECT_FALSE(fresh[1]->isChecked());
}

}  // namespace
}  // namespace quillet
