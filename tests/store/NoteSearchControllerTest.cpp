/*
 * Runs searches against a real record store and checks which notes come back for a typed text. The
 * tests store notes through the fixture, set a search text and compare the visible names of the
 * results, in order. The default store is removed before it is opened, so the results hold nothing
 * but the notes of the test at hand. Several tests change the store between two searches, since
 * the results have to follow it without the controller being told.
 */
#include "store/NoteSearchController.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "store/CreationStamp.h"

namespace quillet {
namespace {

class NoteSearchControllerTest : public ::testing::Test {
 protected:
  // The assertion stands before the controller is built, because the controller is handed the
  // store and the note files need a usable folder.
  void SetUp() override {
    test::removeDefaultStore();
    db_ = RecordStore::open();
    ASSERT_TRUE(db_ && files_.isValid());
    search_ = std::make_unique<NoteSearchController>(db_, center_);
  }
  // Without a text no file is written, though the note still gets a path, so such a note can be
  // found by its name alone. The counter gives notes of the same name separate files: 1.rtfd, then
  // 2.rtfd.
  std::shared_ptr<Note> note(const QString& name, const std::optional<QString>& text = {}) {
    auto n = std::make_shared<Note>();
    const QString path = files_.filePath(QString::number(++count_) + QStringLiteral(".rtfd"));
    if (text) test::writeFile(path, test::fakeRichText(*text));
    EXPECT_TRUE(db_->write([&] {
      n->setName(name);
      n->setFilePath(path);
      db_->add(n);
    }));
    return n;
  }
  QStringList found(const QString& text) {
    search_->setSearchText(text);
    QStringList out;
    // The results keep the controller's order, so a comparison with a list checks the order as
    // well as the names.
    for (const auto& n : search_->results()) out << CreationStamp::visibleName(n->name());
    return out;
  }

  QTemporaryDir files_;
  int count_ = 0;
  test::FakeRichTextFiles richText_;
  std::shared_ptr<ObjectStore> db_;
  NotificationCenter center_;
  // Declared last and so destroyed first, before the notification center and the store it was
  // built with.
  std::unique_ptr<NoteSearchController> search_;
};

TEST_F(NoteSearchControllerTest, NamesAreSearchedWithoutTheirStamp) {
  note(QStringLiteral("Shopping abc <!1700000000.12345>"));
  note(QStringLiteral("Ideas <!1700000001.5>"));
  // Nothing but blanks is left of this name once its stamp is cut away, and none of the searches
  // below may return it.
  note(QStringLiteral("  <!1700000002.0>"));
  const struct {
    const char* text;
    QStringList expected;
  } cases[] = {
      {"abc", {"Shopping abc"}},
      {"ABC", {"Shopping abc"}},  // lower-cased when the text as typed is not found
      {"shop", {"Shopping abc"}},
      {"1700000000", {}},  // the stamp is cut away
      {"<!", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(found(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST_F(NoteSearchControllerTest, NoteTextIsSearchedButNeverLogged) {
  note(QStringLiteral("Doctor <!1700000000.1>"), QStringLiteral("Appointment on Tuesday, bring the letter"));
  note(QStringLiteral("Missing <!1700000000.2>"));  // no file
  test::LogCapture log;
  EXPECT_EQ(found(QStringLiteral("tuesday")), QStringList{"Doctor"});
  EXPECT_EQ(found(QStringLiteral("Appointment")), QStringList{"Doctor"});
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("Appointment"), std::string::npos) << line;

  // Only the Name field: the text no longer counts.
  auto menu = search_->searchMenu();
  menu->actions()[1]->trigger();
  // The same text found the note above, so an empty result shows that the menu choice took effect.
  EXPECT_TRUE(found(QStringLiteral("tuesday")).isEmpty());
}

TEST_F(NoteSearchControllerTest, DeletedNotesAreNeverHandedOut) {
  const auto gone = note(QStringLiteral("Plan one"));
  note(QStringLiteral("Plan two"));
  EXPECT_EQ(found(QStringLiteral("plan")).size(), 2);
  ASSERT_TRUE(db_->write([&] { db_->remove(gone); }));
  // The search text is not set again here: the removal alone has to take the note out of the
  // results.
  ASSERT_EQ(search_->results().size(), 1u);
  EXPECT_EQ(search_->results().front()->name(), QStringLiteral("Plan two"));
}

// The names are kept between keystrokes; every change made in between shows in the next results.
TEST_F(NoteSearchControllerTest, ChangesBetweenKeystrokesShowInTheNextResults) {
  const auto plan = note(QStringLiteral("Plan A <!1700000000.1>"));
  const auto other = note(QStringLiteral("Other <!1700000000.2>"));
  EXPECT_EQ(found(QStringLiteral("plan")), QStringList{"Plan A"});

  ASSERT_TRUE(db_->write([&] { other->setName(QStringLiteral("Plan B <!1700000000.2>")); }));
  EXPECT_EQ(found(QStringLiteral("plan")), (QStringList{"Plan A", "Plan B"})) << "renamed into the results";
  ASSERT_TRUE(db_->write([&] { plan->setName(QStringLiteral("Draft <!1700000000.1>")); }));
  EXPECT_EQ(found(QStringLiteral("plan")), QStringList{"Plan B"}) << "renamed out of them";
  EXPECT_EQ(found(QStringLiteral("DRAFT")), QStringList{"Draft"}) << "the lower case follows the new name";

  note(QStringLiteral("Plan C <!1700000000.3>"));
  EXPECT_EQ(found(QStringLiteral("plan")), (QStringList{"Plan B", "Plan C"})) << "added";
  ASSERT_TRUE(db_->write([&] { db_->remove(other); }));
  EXPECT_EQ(found(QStringLiteral("plan")), QStringList{"Plan C"}) << "deleted";

  // A rename while no search runs is seen by the next one too.
  EXPECT_TRUE(found(QString()).isEmpty());
  ASSERT_TRUE(db_->write([&] { plan->setName(QStringLiteral("Plan D <!1700000000.1>")); }));
  // Plan D comes before Plan C although it got its name later. Its note was stored first, and a
  // rename does not move a note within the results.
  EXPECT_EQ(found(QStringLiteral("plan")), (QStringList{"Plan D", "Plan C"}));
}

}  // namespace
}  // namespace quillet
