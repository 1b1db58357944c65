#include "platform/store/ObjectStore.h"

#include <QDir>
#include <QFile>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include "support/TestSupport.h"

namespace quillet {
namespace {

// Small record classes of our own, so that the store is tested apart from the application's.
class Item : public Record {
 public:
  // The order of the fields is a contract: the accessors below and the setValue() calls in the
  // tests address them by position, 0 for id, 1 for name, 2 for due and 3 for done. Inserting a
  // field in the middle means renumbering them all. The lambda for id returns the same text on
  // each call, although the migration test demands different ids for two rows that had none.
  static const RecordSchema& schema() {
    static const RecordSchema s{QStringLiteral("Item"),
                                QStringLiteral("id"),
                                {{QStringLiteral("id"), FieldType::String, false, [] { return QVariant(QStringLiteral("?")); }},
                                 {QStringLiteral("name"), FieldType::String, true, {}},
                                 {QStringLiteral("due"), FieldType::OptionalDate, false, {}},
                                 {QStringLiteral("done"), FieldType::Bool, false, {}}},
                                {},
                                {{QStringLiteral("name")}},
                                [] { return std::make_shared<Item>(); }};
    return s;
  }
  Item() : Record(schema()) {}
  // Builds a record that belongs to no store yet. Its values can therefore be set freely, while
  // setValue() on a stored record is refused outside a write. Tests rely on this to prepare
  // records before a transaction starts.
  static std::shared_ptr<Item> make(const QString& id, const QString& name) {
    auto item = std::make_shared<Item>();
    item->setValue(0, id);
    item->setValue(1, name);
    return item;
  }
  QString id() const { return stringValue(0); }
  QString name() const { return stringValue(1); }
  // A date that was not set comes back as nullopt, which keeps "no date" apart from any real
  // moment.
  std::optional<QDateTime> due() const { return dateValue(2); }
  bool done() const { return boolValue(3); }
};

class Shelf : public Record {
 public:
  // The list names its element class by the address of Item::schema rather than by a finished
  // schema object. Lists are numbered apart from fields, so index 0 in items() and append() means
  // the list "items", while setValue(0, ...) on a shelf sets its id.
  static const RecordSchema& schema() {
    static const RecordSchema s{QStringLiteral("Shelf"),
                                QStringLiteral("id"),
                                {{QStringLiteral("id"), FieldType::String, false, {}}},
                                {{QStringLiteral("items"), &Item::schema}},
                                {},
                                [] { return std::make_shared<Shelf>(); }};
    return s;
  }
  Shelf() : Record(schema()) {}
  std::vector<std::shared_ptr<Item>> items() const { return listValue<Item>(0); }
  void append(const std::shared_ptr<Item>& item) { appendToList(0, item); }
};

// Keeps the order of the records, so comparing its result with a literal list checks the order as
// well as the content.
QStringList ids(const std::vector<std::shared_ptr<Item>>& items) {
  QStringList out;
  for (const auto& i : items) out << i->id();
  return out;
}

// Holds the directory and file path of the running test. It keeps no store itself, so each test
// decides how long one stays open.
class ObjectStoreTest : public ::testing::Test {
 protected:
  // Runs before each test, and tests that loop over cases also call it by hand to start each case
  // on an empty directory. Such a loop must have let go of the previous case's store first, as its
  // file is deleted here.
  void SetUp() override {
    dir_ = test::dataDir() + QStringLiteral("/store-") +
           QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run would make a new store look like an existing one, so the
    // directory is removed before it is created.
    QDir(dir_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir_));
    path_ = dir_ + QStringLiteral("/") + QLatin1String(ObjectStore::kDefaultFileName);
    // The timeout is set through a static function and so outlives a single test. Setting it here
    // keeps the tests with a locked file short and undoes the 5000 ms that one test below asks
    // for.
    ObjectStore::setBusyTimeoutForTesting(50);
  }
  // Opens the file for both classes without asking for an error. The result is null if the opening
  // fails, which is why tests that may meet a bad file assert on it first.
  std::shared_ptr<ObjectStore> open() { return ObjectStore::open(path_, {&Item::schema(), &Shelf::schema()}); }

  // A store with a shelf holding items a, b, c.
  std::shared_ptr<ObjectStore> filled() {
    // The shelf is put together while still unstored, and adding it stores its three items too, so
    // one add() yields a count of 3. Names follow the ids: "a" gets "item a". Calling this as a
    // statement of its own drops the returned store at once, leaving a closed, filled file behind.
    auto store = open();
    auto shelf = std::make_shared<Shelf>();
    shelf->setValue(0, QStringLiteral("s"));
    for (const char* id : {"a", "b", "c"}) shelf->append(Item::make(QLatin1String(id), QStringLiteral("item ") + id));
    EXPECT_TRUE(store->write([&] { store->add(shelf); }));
    return store;
  }

  QString dir_;
  QString path_;
};

TEST_F(ObjectStoreTest, RecordsAndListOrderSurviveReopeningInWalMode) {
  {
    // The scope ends the life of both the store and the record, so the later open() has to build
    // its records from the file.
    auto store = filled();
    auto item = store->objectForPrimaryKey<Item>(QStringLiteral("b"));
    ASSERT_TRUE(item);
    // The last three digits, 123, are milliseconds. They would be lost if dates were stored in
    // whole seconds, and the comparison after reopening would fail.
    const QDateTime due = QDateTime::fromMSecsSinceEpoch(1700000000123);
    EXPECT_TRUE(store->write([&] {
      item->setValue(2, due);
      item->setValue(3, true);
    }));
  }
  {
    // The journal mode WAL is recorded in the database file itself, so a separate connection that
    // sets nothing still reports it.
    SQLite::Database raw(path_.toStdString());
    EXPECT_EQ(raw.execAndGet("PRAGMA journal_mode").getString(), "wal");
  }
  auto store = open();
  auto shelf = store->first<Shelf>();
  ASSERT_TRUE(shelf);
  EXPECT_EQ(ids(shelf->items()), (QStringList{"a", "b", "c"}));
  const auto b = shelf->items()[1];
  EXPECT_EQ(b->name(), QStringLiteral("item b"));
  EXPECT_EQ(b->due(), QDateTime::fromMSecsSinceEpoch(1700000000123));
  EXPECT_TRUE(b->done());
  // Only b was given a date. An unset one must come back as absent after the trip through the
  // file, not as some zero date.
  EXPECT_FALSE(shelf->items()[0]->due().has_value());
  EXPECT_EQ(store->count(Item::schema()), 3);
}

TEST_F(ObjectStoreTest, EveryOpeningOfOneFileSharesTheStoreAndItsLiveRecords) {
  auto first = filled();
  // The extra "/./" spells the same file differently, so sharing cannot depend on comparing the
  // path text as given. The second opening also lists fewer classes and still receives the store
  // that knows both.
  auto second = ObjectStore::open(dir_ + QStringLiteral("/./") + QLatin1String(ObjectStore::kDefaultFileName),
                                  {&Item::schema()});
  EXPECT_EQ(first.get(), second.get());

  // One row has one live object, whether it is reached by key or through a list. That is why the
  // rename made through one pointer shows through the other without reading anything again.
  auto viaQuery = second->objectForPrimaryKey<Item>(QStringLiteral("a"));
  auto viaList = first->first<Shelf>()->items()[0];
  EXPECT_EQ(viaQuery.get(), viaList.get());
  EXPECT_TRUE(second->write([&] { viaQuery->setValue(1, QStringLiteral("renamed")); }));
  EXPECT_EQ(viaList->name(), QStringLiteral("renamed"));

  // An unstored copy with a taken key updates the live record instead of making a second one.
  auto copy = Item::make(QStringLiteral("a"), QStringLiteral("copied"));
  std::shared_ptr<Item> live;
  // The values of the copy go into the live record, which is returned. The copy stays outside the
  // store, so callers must go on with the returned pointer.
  EXPECT_TRUE(first->write([&] { live = first->addOrUpdate(copy); }));
  EXPECT_EQ(live.get(), viaQuery.get());
  EXPECT_EQ(viaQuery->name(), QStringLiteral("copied"));
  EXPECT_FALSE(copy->isStored());
  EXPECT_EQ(first->count(Item::schema()), 3);
}

// Reads of a whole class reuse the rows of the last one while nothing changed them; every kind of
// change in between must show.
TEST_F(ObjectStoreTest, AWholeClassReadSeesEveryChangeSinceTheLastOne) {
  auto store = filled();
  // Holding the records keeps them alive over the following changes, so each later read has to
  // combine existing objects with a changed set of rows.
  auto held = store->objects<Item>();
  EXPECT_EQ(ids(held), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(ids(store->objects<Item>()), (QStringList{"a", "b", "c"}));

  EXPECT_TRUE(store->write([&] { store->add(Item::make(QStringLiteral("d"), QStringLiteral("item d"))); }));
  EXPECT_EQ(ids(store->objects<Item>()), (QStringList{"a", "b", "c", "d"}));
  EXPECT_TRUE(store->write([&] { store->remove(store->objectForPrimaryKey<Item>(QStringLiteral("b"))); }));
  EXPECT_EQ(ids(store->objects<Item>()), (QStringList{"a", "c", "d"}));

  // A write that fails leaves the class as it was, and a read inside a write sees the write's rows.
  store->setWriteFailureForTesting(QStringLiteral("disk full"));
  // Filled within the callback and compared afterwards. During the write the list includes e, and
  // after the rollback e has to be gone from the next read as well, so rows seen inside a
  // transaction must not be reused after it fails.
  QStringList inside;
  EXPECT_FALSE(store->write([&] {
    store->add(Item::make(QStringLiteral("e"), QStringLiteral("item e")));
    inside = ids(store->objects<Item>());
  }));
  store->clearWriteFailureForTesting();
  EXPECT_EQ(inside, (QStringList{"a", "c", "d", "e"}));
  EXPECT_EQ(ids(store->objects<Item>()), (QStringList{"a", "c", "d"}));

  // Another connection's commit, while every record read is still alive.
  held = store->objects<Item>();
  {
    // This deletion goes round the store, which gets no call telling it that its rows are out of
    // date. The next read must find that out from the database.
    SQLite::Database other(path_.toStdString(), SQLite::OPEN_READWRITE);
    other.exec("DELETE FROM Item WHERE id = 'c'");
  }
  EXPECT_EQ(ids(store->objects<Item>()), (QStringList{"a", "d"}));

  // Records that died since are read from their rows again, with their values.
  held.clear();
  // With the vector cleared, the test no longer holds the earlier records. The read must return
  // full records and not just ids, and a lookup by key must then give the same object as the list.
  const auto again = store->objects<Item>();
  ASSERT_EQ(ids(again), (QStringList{"a", "d"}));
  EXPECT_EQ(again[1]->name(), QStringLiteral("item d"));
  EXPECT_EQ(again[0].get(), store->objectForPrimaryKey<Item>(QStringLiteral("a")).get());
}

TEST_F(ObjectStoreTest, QueriesBindTheirValuesAndMatchCanonicallyEquivalentText) {
  auto store = open();
  const QString composed = QStringLiteral("caf\u00e9");
  const QString decomposed = QStringLiteral("cafe\u0301");
  EXPECT_TRUE(store->write([&] {
    store->add(Item::make(QStringLiteral("1"), composed));
    store->add(Item::make(QStringLiteral("2"), QStringLiteral("x' OR '1'='1")));
    store->add(Item::make(QStringLiteral("3"), QStringLiteral("b")));
    store->add(Item::make(QStringLiteral("4"), decomposed));
    store->add(Item::make(QStringLiteral("0"), QStringLiteral("0")));
  }));
  struct Case {
    Query query;
    QStringList expected;
  } cases[] = {
      {Query(), {"1", "2", "3", "4", "0"}},
      {Query().where("name", decomposed), {"1", "4"}},
      {Query().where("name", composed).where("id", "4"), {"4"}},
      {Query().where("name", "x' OR '1'='1"), {"2"}},
      {Query().where("name", "' OR 1=1 --"), {}},
      {Query().orderBy("id", false).limit(2), {"4", "3"}},
      {Query().where("no such field", "b"), {}},
      {Query().whereSame("id", "name"), {"0"}},
      {Query().whereSame("name", "no such field"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(store->objects<Item>(c.query)), c.expected);
  // The stored text keeps its own spelling.
  EXPECT_EQ(store->objectForPrimaryKey<Item>(QStringLiteral("4"))->name(), decomposed);
}

TEST_F(ObjectStoreTest, DistinctValuesComeOnceInTheirFirstRecordsOrderAndSpelling) {
  auto store = open();
  const QString composed = QStringLiteral("caf\u00e9");
  const QString decomposed = QStringLiteral("cafe\u0301");
  EXPECT_TRUE(store->write([&] {
    store->add(Item::make(QStringLiteral("1"), QStringLiteral("b")));
    store->add(Item::make(QStringLiteral("2"), decomposed));
    store->add(Item::make(QStringLiteral("3"), QStringLiteral("a")));
    store->add(Item::make(QStringLiteral("4"), composed));
    store->add(Item::make(QStringLiteral("5"), QStringLiteral("b")));
  }));
  EXPECT_EQ(store->distinctValues(Item::schema(), QStringLiteral("name")), QStringList({"b", decomposed, "a"}));
  EXPECT_EQ(store->distinctValues(Item::schema(), QStringLiteral("id")).size(), 5);
  EXPECT_TRUE(store->distinctValues(Item::schema(), QStringLiteral("no such field")).isEmpty());
  // A change in a write is seen at once.
  EXPECT_TRUE(store->write([&] { store->remove(store->objectForPrimaryKey<Item>(QStringLiteral("1"))); }));
  EXPECT_EQ(store->distinctValues(Item::schema(), QStringLiteral("name")), QStringList({decomposed, "a", "b"}));
}

TEST_F(ObjectStoreTest, DeletedRecordIsInvalidatedLeavesItsListsAndReadsEmpty) {
  auto store = filled();
  auto shelf = store->first<Shelf>();
  // Holding this pointer keeps the object alive past the deletion of its row, which is the state
  // the following checks are about.
  auto b = shelf->items()[1];
  EXPECT_TRUE(store->write([&] { store->remove(b); }));
  EXPECT_TRUE(b->isInvalidated());
  EXPECT_FALSE(b->isStored());
  EXPECT_EQ(b->id(), QString());
  EXPECT_EQ(b->name(), QString());
  EXPECT_FALSE(b->done());
  {
    // Capturing the log in a scope of its own ties the message to this one refused assignment.
    test::LogCapture log;
    EXPECT_FALSE(b->setValue(1, QStringLiteral("again")));
    EXPECT_TRUE(log.contains("deleted"));
  }
  EXPECT_EQ(ids(shelf->items()), (QStringList{"a", "c"}));
  EXPECT_FALSE(store->objectForPrimaryKey<Item>(QStringLiteral("b")));

  // Deleting the owner leaves its items; an invalidated list reads empty.
  EXPECT_TRUE(store->write([&] { store->remove(shelf); }));
  // The shelf had a and c left in its list. It now reads as empty, while the count of 2 shows that
  // both items still exist by themselves.
  EXPECT_TRUE(shelf->items().empty());
  EXPECT_EQ(store->count(Item::schema()), 2);

  // A deleted record cannot be deleted or stored again.
  QString error;
  // A refused change inside the callback fails the whole write, so the caller learns of it from
  // the result and the error text even though the callback returns nothing.
  EXPECT_FALSE(store->write([&] { store->remove(b); }, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(store->write([&] { store->add(b); }));
}

TEST_F(ObjectStoreTest, ChangesOutsideAWriteTransactionAreRefused) {
  auto store = filled();
  auto a = store->objectForPrimaryKey<Item>(QStringLiteral("a"));
  test::LogCapture log;
  // A refusal shows in three ways: setValue() returns false, the values stay as they were, and the
  // log says why. The result of add() is not used here, so for it the count and the log are what
  // tell.
  EXPECT_FALSE(a->setValue(1, QStringLiteral("sneaky")));
  store->add(Item::make(QStringLiteral("z"), QString()));
  EXPECT_EQ(a->name(), QStringLiteral("item a"));
  EXPECT_EQ(store->count(Item::schema()), 3);
  EXPECT_TRUE(log.contains("outside a write transaction"));
  // Starts as true, so it can turn false only if the inner write() ran and reported failure. The
  // outer transaction still commits, so a refused inner write does not spoil it.
  bool nested = true;
  EXPECT_TRUE(store->write([&] { nested = store->write([] {}); }));
  EXPECT_FALSE(nested);
}

// Every kind of change, failed by the test seam after its statements ran: the stored state and
// the live records are as before, records added in the failed transaction are unstored again.
TEST_F(ObjectStoreTest, FailedTransactionRollsBackEveryKindOfChange) {
  // Each change gets the store, the shelf and its first item, so that it can act on live records
  // which are then checked for having been restored.
  struct Case {
    const char* name;
    std::function<void(ObjectStore&, Shelf&, Item& a)> change;
  } cases[] = {
      {"field", [](ObjectStore&, Shelf&, Item& a) { a.setValue(1, QStringLiteral("changed")); }},
      {"add", [](ObjectStore& s, Shelf&, Item&) { s.add(Item::make(QStringLiteral("new"), QString())); }},
      {"append", [](ObjectStore&, Shelf& shelf, Item&) { shelf.append(Item::make(QStringLiteral("new"), QString())); }},
      {"remove", [](ObjectStore& s, Shelf&, Item& a) { s.remove(a.shared_from_this()); }},
      {"upsert", [](ObjectStore& s, Shelf&, Item&) { s.addOrUpdate(Item::make(QStringLiteral("a"), QStringLiteral("x"))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto store = filled();
    auto shelf = store->first<Shelf>();
    auto a = shelf->items()[0];
    // The callback itself succeeds in these cases. The text set here must come back unchanged as
    // the error, which shows that this failure ended the write and not some other one.
    store->setWriteFailureForTesting(QStringLiteral("disk on fire"));
    QString error;
    EXPECT_FALSE(store->write([&] { c.change(*store, *shelf, *a); }, &error));
    EXPECT_EQ(error, QStringLiteral("disk on fire"));
    store->clearWriteFailureForTesting();

    // Used twice: first on the store that lived through the failure, to test the records in
    // memory, and then on a newly opened one, to test the file.
    const auto check = [&](ObjectStore& s) {
      EXPECT_EQ(ids(s.first<Shelf>()->items()), (QStringList{"a", "b", "c"}));
      EXPECT_EQ(s.objectForPrimaryKey<Item>(QStringLiteral("a"))->name(), QStringLiteral("item a"));
      EXPECT_EQ(s.count(Item::schema()), 3);
    };
    check(*store);
    EXPECT_TRUE(a->isStored());
    // After the "remove" case this is the strict part: the same object must be valid again and be
    // the one a lookup finds, not a second object for the row.
    EXPECT_EQ(store->objectForPrimaryKey<Item>(QStringLiteral("a")).get(), a.get());
    // Every handle has to go before open(). While the old store lives, opening the path would
    // return it, and the second check would repeat the first without looking at the file.
    shelf.reset();
    a.reset();
    store.reset();
    check(*open());
  }
}

TEST_F(ObjectStoreTest, RecordAddedInAFailedTransactionKeepsItsValuesUnstored) {
  auto store = open();
  auto item = std::make_shared<Item>();
  // A taken primary key fails the transaction for real, taking the earlier change with it.
  EXPECT_TRUE(store->write([&] { store->add(Item::make(QStringLiteral("k"), QStringLiteral("first"))); }));
  QString error;
  EXPECT_FALSE(store->write(
      [&] {
        // The record is unstored at this point, so these values are not part of what the rollback
        // undoes. The later check for "kept" depends on that.
        item->setValue(0, QStringLiteral("fresh"));
        item->setValue(1, QStringLiteral("kept"));
        store->add(item);
        store->add(Item::make(QStringLiteral("k"), QStringLiteral("second")));
      },
      &error));
  // The word comes from SQLite's own message for a broken unique constraint, so the test also
  // shows that the database's reason reaches the caller.
  EXPECT_TRUE(error.contains(QLatin1String("UNIQUE"))) << error.toStdString();
  EXPECT_FALSE(item->isStored());
  EXPECT_FALSE(item->isInvalidated());
  EXPECT_EQ(item->name(), QStringLiteral("kept"));
  EXPECT_EQ(ids(store->objects<Item>()), QStringList{"k"});
  // It can be stored later.
  EXPECT_TRUE(store->write([&] { store->add(item); }));
  // The order is that of storing, not of the alphabet, as "fresh" would otherwise come before "k".
  EXPECT_EQ(ids(store->objects<Item>()), (QStringList{"k", "fresh"}));
}

// A store's file as it was before the store had its last record: our store, checkpointed so
// that the whole content is in the one file.
QByteArray checkpointed(const QString& path) {
  // Needs write access, because a checkpoint moves pages from the log into the main file. TRUNCATE
  // then cuts the log to nothing. Callers close their store first, so that no other connection
  // holds the checkpoint back, and the bytes returned can be damaged without a log beside them to
  // make up for it.
  SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE);
  raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  return test::readFile(path);
}

// Only a file that is no database or is damaged is logged and kept aside, never deleted; a fresh
// store takes its place and says that it started empty.
TEST_F(ObjectStoreTest, UnusableFileIsKeptAsideAndANewStoreOpened) {
  // Each prepare function leaves a file that SQLite cannot use as a store. They capture the
  // fixture by reference, so path_ is read when the case runs.
  struct Case {
    const char* name;
    std::function<void()> prepare;
  } cases[] = {
      {"not SQLite", [&] { test::writeFile(path_, QByteArray("{\\rtf1 this is no database}").repeated(200)); }},
      {"garbage",
       [&] {
         QByteArray bytes(8192, '\0');
         // A fixed formula gives the same bytes in every run, starting 13, 151, 38. SQLite's
         // header begins with readable text, so the file fails at its first byte.
         for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919 + 13) % 251);
         test::writeFile(path_, bytes);
       }},
      {"damaged",
       [&] {
         { filled(); }
         QByteArray bytes = checkpointed(path_);
         // The first 4096 bytes stay intact, including SQLite's header. The file therefore still
         // looks like a database at first sight, and the damage lies in what follows.
         for (int i = 4096; i < bytes.size(); ++i) bytes[i] = char(0xA5);
         test::writeFile(path_, bytes);
       }},
      {"truncated",
       [&] {
         { filled(); }
         // Keeps 4196 bytes, so the header is complete but the content breaks off soon after it.
         test::writeFile(path_, checkpointed(path_).left(4096 + 100));
       }},
      {"empty, with a log beside it",
       [&] {
         // An empty file alone counts as new, as the next test shows. With 700 bytes of log beside
         // it, it may have held data, so both files must be kept.
         test::writeFile(path_, QByteArray());
         test::writeFile(path_ + "-wal", QByteArray("changes", 7).repeated(100));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.prepare();
    // The "-shm" file is a working index that SQLite can rebuild, so it is cleared away and just
    // the database and its log are compared.
    QFile::remove(path_ + "-shm");
    const QByteArray before = test::readFile(path_);
    const QByteArray logBefore = test::readFile(path_ + "-wal");
    test::LogCapture log;
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_TRUE(log.contains("kept as"));
    ASSERT_FALSE(store->keptAsidePath().isEmpty());
    // The log has to move along under the matching name. SQLite finds it by the database's name
    // plus "-wal", and a log left behind would sit beside the new store.
    EXPECT_EQ(test::readFile(store->keptAsidePath()), before);
    EXPECT_EQ(test::readFile(store->keptAsidePath() + "-wal"), logBefore);
    EXPECT_EQ(store->count(Item::schema()), 0);
    // The claim is handed out once: the first caller gets true and later ones false, so that work
    // for a fresh store is not done twice.
    EXPECT_TRUE(store->claimFreshStart());
    EXPECT_FALSE(store->claimFreshStart());
    // The replacement must be a working store that accepts and returns records, not merely one
    // that opens.
    EXPECT_TRUE(store->write([&] { store->add(Item::make(QStringLiteral("n"), QString())); }));
    EXPECT_EQ(store->objects<Item>().size(), 1u);
  }
}

TEST_F(ObjectStoreTest, AStoreStartsFreshOnlyOnANewOrEmptyFile) {
  {
    auto created = open();
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->claimFreshStart());
    EXPECT_FALSE(created->claimFreshStart());
  }
  { filled(); }
  // The file now holds records from an earlier opening, so there is nothing fresh to claim, even
  // though this store object is new and nobody has asked it before.
  EXPECT_FALSE(open()->claimFreshStart());

  SetUp();
  // SQLite accepts a file of zero bytes as an empty database. It holds nothing worth keeping, so
  // it is used in place and counts as a fresh start.
  test::writeFile(path_, QByteArray());
  auto empty = open();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->keptAsidePath().isEmpty());
  EXPECT_TRUE(empty->claimFreshStart());
}

// A file that someone else holds is another program's business for a while: it is waited for,
// then reported as locked and left exactly as it is, and opened once it is free.
TEST_F(ObjectStoreTest, FileLockedByAnotherConnectionIsLeftInPlaceAndReportedAsLocked) {
  { filled(); }
  {
    SQLite::Database other(path_.toStdString(), SQLite::OPEN_READWRITE);
    // In WAL mode an exclusive transaction still lets others read. The exclusive locking mode, set
    // before the connection first touches the file, shuts them out completely, so even the first
    // read of the opening store fails.
    other.exec("PRAGMA locking_mode = EXCLUSIVE");
    other.exec("BEGIN EXCLUSIVE");
    test::LogCapture log;
    QString error;
    auto problem = ObjectStore::OpenProblem::None;
    EXPECT_FALSE(ObjectStore::open(path_, {&Item::schema(), &Shelf::schema()}, &error, &problem));
    EXPECT_EQ(problem, ObjectStore::OpenProblem::Locked);
    EXPECT_TRUE(error.contains("locked"));
    // The opening gives up after three attempts. The 50 ms timeout from SetUp() keeps the whole
    // wait short.
    EXPECT_TRUE(log.contains("attempt 3 of 3"));
    EXPECT_FALSE(log.contains("kept as"));
    EXPECT_EQ(QDir(dir_).entryList(QDir::Files).filter("unusable"), QStringList());
    // In exclusive locking mode the end of a transaction does not yet give up the file lock.
    // Closing the connection at the end of this scope does, which is why the next open() stands
    // outside it.
    other.exec("ROLLBACK");
  }
  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->count(Item::schema()), 3);
  EXPECT_FALSE(store->claimFreshStart());
  EXPECT_EQ(QDir(dir_).entryList(QDir::Files).filter("unusable"), QStringList());
}

// A lock let go within the busy timeout is simply waited out.
TEST_F(ObjectStoreTest, ALockReleasedWithinTheBusyTimeoutIsWaitedFor) {
  { filled(); }
  // Far above the 100 ms for which the lock is held, so the opening succeeds by waiting even on a
  // slow machine.
  ObjectStore::setBusyTimeoutForTesting(5000);
  // Owned through a pointer so that the thread can close the connection, which is what frees the
  // file. This thread does not touch it again while the other one runs.
  auto other = std::make_unique<SQLite::Database>(path_.toStdString(), SQLite::OPEN_READWRITE);
  other->exec("PRAGMA locking_mode = EXCLUSIVE");
  other->exec("BEGIN EXCLUSIVE");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    other->exec("ROLLBACK");
    other.reset();
  });
  auto store = open();
  // Must come before the assertion, which leaves the function on failure. Destroying a thread that
  // has not been joined would end the whole test program.
  release.join();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->count(Item::schema()), 3);
}

TEST_F(ObjectStoreTest, AnotherProgramsFileIsNeitherFilledNorMoved) {
  {
    SQLite::Database raw(path_.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // A valid database with a table unknown to the store and no application id set. It is neither
    // damaged nor empty, so neither setting it aside nor filling it is acceptable.
    raw.exec("CREATE TABLE Accounts (x TEXT)");
    raw.exec("INSERT INTO Accounts VALUES ('precious')");
  }
  const QByteArray before = test::readFile(path_);
  QString error;
  auto problem = ObjectStore::OpenProblem::None;
  EXPECT_FALSE(ObjectStore::open(path_, {&Item::schema()}, &error, &problem));
  EXPECT_EQ(problem, ObjectStore::OpenProblem::Other);
  EXPECT_TRUE(error.contains("another program"));
  // Comparing bytes is stricter than comparing rows: merely switching the file to WAL mode would
  // change its header. The store must recognise the file before it alters any setting.
  EXPECT_EQ(test::readFile(path_), before);
  // One file in the directory means that no log was started and no copy was set aside.
  EXPECT_EQ(QDir(dir_).entryList(QDir::Files), QStringList{ObjectStore::kDefaultFileName});
}

// A table of an older layout gets today's columns and keeps its rows, its own extra columns
// and their values; the added columns hold defaults, fresh unique keys and canonical shadows.
TEST_F(ObjectStoreTest, TableMissingColumnsIsMigratedKeepingItsRows) {
  const QString decomposed = QStringLiteral("re\u0301sume\u0301");
  struct Case {
    const char* name;
    const char* createTable;
    const char* insert;
  } cases[] = {
      {"without the later fields and the canonical shadow",
       "CREATE TABLE Item (_oid INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL, legacy TEXT)",
       "INSERT INTO Item (id, name, legacy) VALUES ('a', ?, 'kept'), ('b', 'plain', 'kept')"},
      {"without its key",
       "CREATE TABLE Item (_oid INTEGER PRIMARY KEY, name TEXT NOT NULL, legacy TEXT)",
       "INSERT INTO Item (name, legacy) VALUES (?, 'kept'), ('plain', 'kept')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    {
      SQLite::Database raw(path_.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      // Without an application id the file would resemble the foreign one in the test above. With
      // it, an outdated layout must lead to a migration and not to a refusal.
      raw.exec("PRAGMA application_id = 1364544596");
      raw.exec(c.createTable);
      SQLite::Statement insert(raw, c.insert);
      // Parameters count from 1. Each statement inserts two rows but has a single placeholder, in
      // the first row, so the accented name belongs to items[0].
      insert.bind(1, decomposed.toStdString());
      insert.exec();
    }
    {
      auto store = open();
      ASSERT_TRUE(store);
      EXPECT_TRUE(store->keptAsidePath().isEmpty());
      EXPECT_FALSE(store->claimFreshStart());
      const auto items = store->objects<Item>();
      ASSERT_EQ(items.size(), 2u);
      EXPECT_EQ(items[0]->name(), decomposed);
      EXPECT_FALSE(items[0]->done());
      EXPECT_FALSE(items[0]->due());
      // In the first case these are the old keys a and b. In the second the column is new, and
      // each row must receive a key of its own, since one shared default would break uniqueness.
      EXPECT_FALSE(items[0]->id().isEmpty());
      EXPECT_NE(items[0]->id(), items[1]->id());
      // Searches with the composed spelling for a name stored decomposed. It can match only if the
      // migration also worked out the canonical form for rows that were there before.
      const auto found = store->objects<Item>(Query().where("name", QStringLiteral("r\u00e9sum\u00e9")));
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0], items[0]);
      QString error;
      // A new record must fit into the migrated table although the store knows nothing of the
      // column "legacy", which stays null for it.
      EXPECT_TRUE(store->write([&] { store->add(Item::make(QStringLiteral("n"), QStringLiteral("new"))); }, &error))
          << error.toStdString();
      // Also covers the case where the key column was added later: uniqueness has to be enforced
      // there just as in a table the store made itself.
      EXPECT_FALSE(store->write([&] { store->add(Item::make(items[1]->id(), QStringLiteral("twin"))); }));
    }
    SQLite::Database raw(path_.toStdString(), SQLite::OPEN_READONLY);
    // The count stays at 2, as the record added above has no value in this column.
    EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM Item WHERE legacy = 'kept'").getInt(), 2);
  }
}

// A table without the rows' identity cannot be brought up to date; it is reported and kept.
TEST_F(ObjectStoreTest, TableWithoutRowIdentityIsReportedAndLeftAlone) {
  {
    SQLite::Database raw(path_.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    raw.exec("PRAGMA application_id = 1364544596");
    // The table has the name of a known class but lacks the column _oid, which the error has to
    // mention so that the cause can be found.
    raw.exec("CREATE TABLE Item (x TEXT)");
    raw.exec("INSERT INTO Item VALUES ('precious')");
  }
  const QByteArray before = test::readFile(path_);
  QString error;
  auto problem = ObjectStore::OpenProblem::None;
  EXPECT_FALSE(ObjectStore::open(path_, {&Item::schema(), &Shelf::schema()}, &error, &problem));
  EXPECT_EQ(problem, ObjectStore::OpenProblem::Other);
  EXPECT_TRUE(error.contains("_oid"));
  EXPECT_EQ(test::readFile(path_), before);
  SQLite::Database raw(path_.toStdString(), SQLite::OPEN_READONLY);
  // One entry in the schema table means that no table for Shelf and no index was left behind, so
  // the failed opening did not stop halfway through its changes.
  EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM sqlite_master").getInt(), 1);
}

TEST_F(ObjectStoreTest, ReadOnlyOpeningReadsAStoreAndChangesNothing) {
  { filled(); }
  // Taken once the filled store is closed, so the list is that of a store at rest. It is compared
  // again after the reader has closed.
  const QStringList before = QDir(dir_).entryList(QDir::Files);
  const QByteArray bytes = test::readFile(path_);
  {
    auto store = ObjectStore::openReadOnly(path_, {&Item::schema(), &Shelf::schema()});
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->isReadOnly());
    const auto shelves = store->objects<Shelf>();
    ASSERT_EQ(shelves.size(), 1u);
    EXPECT_EQ(ids(shelves.front()->items()), (QStringList{"a", "b", "c"}));
    test::LogCapture log;
    QString error;
    // The refusal is reported through the result and the error text, as for other failed writes,
    // and the count shows that the record did not slip in.
    EXPECT_FALSE(store->write([&] { store->add(Item::make(QStringLiteral("x"), QString())); }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store->count(Item::schema()), 3);
  }
  EXPECT_EQ(test::readFile(path_), bytes);
  EXPECT_EQ(QDir(dir_).entryList(QDir::Files), before);
  // Characters that mean something in a URI name the file literally.
  const QString odd = dir_ + QStringLiteral("/Application Support #1?%20.sqlite");
  ASSERT_TRUE(QFile::copy(path_, odd));
  auto copy = ObjectStore::openReadOnly(odd, {&Item::schema()});
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->count(Item::schema()), 3);
  // Kept alive on purpose: the writable opening below meets a read-only store on the same path and
  // must not be given that one.
  auto reader = ObjectStore::openReadOnly(path_, {&Item::schema()});
  // A later writable opening gets a store of its own, not the read-only one.
  auto writable = open();
  ASSERT_TRUE(writable);
  EXPECT_FALSE(writable->isReadOnly());
}

TEST_F(ObjectStoreTest, ReadOnlyOpeningRefusesWhatItCannotReadAndCreatesNothing) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  } cases[] = {
      {"no file", [] {}},
      {"not SQLite", [&] { test::writeFile(path_, QByteArray("{\\rtf1 this is no database}").repeated(200)); }},
      {"another program's file",
       [&] {
         SQLite::Database raw(path_.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         // The table name fits, but the file has no application id and the table lacks the
         // expected columns. A matching name alone must not make it readable.
         raw.exec("CREATE TABLE Item (x TEXT)");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.prepare();
    // Remembered because the first case has no file at all, and the failed opening must not bring
    // one into being.
    const bool existed = QFile::exists(path_);
    const QByteArray before = test::readFile(path_);
    test::LogCapture log;
    QString error;
    EXPECT_FALSE(ObjectStore::openReadOnly(path_, {&Item::schema()}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(log.contains("for reading"));
    EXPECT_EQ(QFile::exists(path_), existed);
    EXPECT_EQ(test::readFile(path_), before);
    // Hidden files are counted too, so the directory must hold exactly the prepared file, or
    // nothing, with no log or journal beside it.
    EXPECT_EQ(QDir(dir_).entryList(QDir::Files | QDir::Hidden).size(), existed ? 1 : 0);
  }
  // Even the missing parent directory must not be created by an opening that just reads.
  EXPECT_FALSE(ObjectStore::openReadOnly(dir_ + QStringLiteral("/absent/x.sqlite"), {&Item::schema()}));
  EXPECT_FALSE(QFileInfo::exists(dir_ + QStringLiteral("/absent")));
}

TEST_F(ObjectStoreTest, ReadOnlyOpeningLeavesOutAClassWithoutItsTable) {
  {
    // Opened with Item alone, so the file gets no table for Shelf. The scope closes this store
    // before the read-only opening asks for both classes.
    auto items = ObjectStore::open(path_, {&Item::schema()});
    ASSERT_TRUE(items->write([&] { items->add(Item::make(QStringLiteral("a"), QStringLiteral("A"))); }));
  }
  test::LogCapture log;
  auto store = ObjectStore::openReadOnly(path_, {&Item::schema(), &Shelf::schema()});
  ASSERT_TRUE(store);
  EXPECT_TRUE(log.contains("no readable Shelf records"));
  EXPECT_EQ(store->objects<Item>().size(), 1u);
  // The missing class reads as empty instead of making the opening fail, and the log entry is what
  // tells this apart from a class without records.
  EXPECT_TRUE(store->objects<Shelf>().empty());
}

}  // namespace
}  // namespace quillet
