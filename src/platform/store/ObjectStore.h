#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/store/Query.h"
#include "platform/store/Record.h"
#include "platform/store/RecordSchema.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace quillet {

// An object database on one SQLite file: one table per record class, ordered lists as position
// tables, and an identity map so that one stored row is one live C++ object. Every open() of the
// same file in this process hands out the same store, so all its users see the same data and the
// same live records. Main thread only.
//
// Changes happen inside write(): it runs a body that sets fields of stored records, adds and
// removes records, and commits it as one SQLite transaction. When anything in the body fails,
// the transaction is rolled back, stored records get their previous values back, records added
// in it are unstored again (keeping the values the body gave them), deleted ones come back, and
// write() reports false with the error's description.
class ObjectStore : public std::enable_shared_from_this<ObjectStore> {
 public:
  static constexpr const char* kDefaultFileName = "default.sqlite";

  // Why open() gave no store.
  enum class OpenProblem {
    None,
    Locked,  // another program holds the file; it may be tried again later
    Other,   // the file cannot be used as it is (see the error); it was left in place
  };

  // Opens (creating when absent) the store on `path` and makes sure it holds a table for every
  // given class; a table that lacks some of today's columns gets them, its rows kept. A file that
  // another connection holds locked is waited for and tried again, then reported as locked and
  // left in place. Only a file that is not SQLite or is damaged is logged and kept aside under a
  // new name, and a fresh store is opened in its place (keptAsidePath() says where it went). A
  // file that holds another program's tables is left alone. Returns null (with the reason in
  // `error` and its kind in `problem`) when no store can be opened there.
  static std::shared_ptr<ObjectStore> open(const QString& path, const std::vector<const RecordSchema*>& schemas,
                                           QString* error = nullptr, OpenProblem* problem = nullptr);
  // Opens an existing store for reading only: nothing is created, repaired, kept aside or
  // written, not even the file's journal mode. A missing file, one that is not one of our stores
  // or is damaged gives null (with the reason in `error`). A class whose table is absent or not
  // laid out as expected is logged and left out, so the rest of the store can still be read.
  // Such a store is not shared with later open() calls; when a store on the file is already open
  // in this process, that one is handed out. write() on a read-only store fails.
  static std::shared_ptr<ObjectStore> openReadOnly(const QString& path, const std::vector<const RecordSchema*>& schemas,
                                                   QString* error = nullptr);

  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  QString path() const { return path_; }
  bool isReadOnly() const { return readOnly_; }
  // Where the last unusable file at this path was moved; empty when none was.
  QString keptAsidePath() const { return keptAsidePath_; }
  // True once, for the first caller, when the store began empty (the file was new, empty or
  // kept aside): that caller is the one to fill it again from whatever else remains.
  bool claimFreshStart();

  // --- Reading --------------------------------------------------------------------------------
  std::vector<std::shared_ptr<Record>> objects(const RecordSchema& schema, const Query& query = {});
  template <class T>
  std::vector<std::shared_ptr<T>> objects(const Query& query = {}) {
    auto records = objects(T::schema(), query);
    std::vector<std::shared_ptr<T>> out;
    out.reserve(records.size());
    for (auto& r : records) out.push_back(std::static_pointer_cast<T>(std::move(r)));
    return out;
  }
  template <class T>
  std::shared_ptr<T> first(Query query = {}) {
    auto all = objects<T>(query.limit(1));
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  std::shared_ptr<T> objectForPrimaryKey(const QVariant& key) {
    if (T::schema().primaryKey.isEmpty()) return nullptr;
    return first<T>(Query().where(T::schema().primaryKey, key));
  }
  std::int64_t count(const RecordSchema& schema);
  // The distinct values of a string field in the order of their first records, each in its first
  // record's spelling; values a canonical field holds as equal count once. Read from the field's
  // index where there is one, without making a record.
  QStringList distinctValues(const RecordSchema& schema, const QString& field);

  // --- Writing --------------------------------------------------------------------------------
  // How many write transactions have begun on this store. A stored record's fields change only
  // inside one, so while this stays the same a reader may keep what it drew from them.
  std::uint64_t writesBegun() const { return writesBegun_; }
  bool write(const std::function<void()>& body, QString* error = nullptr);
  bool isInWriteTransaction() const { return txn_ != nullptr; }

  // Inside write() only. add() inserts an unstored record (a taken primary key fails the
  // transaction); addOrUpdate() overwrites the stored record with the same primary key and returns
  // the live record that now holds the values (the given one when it became stored). Records in
  // the record's lists are stored with it. A record that is already stored here is left as it is.
  void add(const std::shared_ptr<Record>& record);
  std::shared_ptr<Record> addOrUpdate(const std::shared_ptr<Record>& record);
  template <class T>
  std::shared_ptr<T> addOrUpdate(const std::shared_ptr<T>& record) {
    return std::static_pointer_cast<T>(addOrUpdate(std::static_pointer_cast<Record>(record)));
  }
  // Deletes a stored record and takes it out of every list that holds it; it is invalidated.
  void remove(const std::shared_ptr<Record>& record);

  // Test seam: while set, every write transaction runs its statements and then fails with this
  // message instead of committing, taking the real rollback path.
  void setWriteFailureForTesting(const QString& message) { injectedFailure_ = message; }
  void clearWriteFailureForTesting() { injectedFailure_.clear(); }

  // How long to wait for another connection's lock before the file counts as locked (ms).
  static void setBusyTimeoutForTesting(int milliseconds);

 private:
  friend class Record;
  struct Transaction;
  struct Snapshot;

  ObjectStore(QString path, std::unique_ptr<SQLite::Database> db);

  enum class OpenOutcome { Opened, Locked, Unusable, Failed };
  static OpenOutcome openFile(const QString& path, const std::vector<const RecordSchema*>& schemas,
                              std::unique_ptr<SQLite::Database>& handle, bool* startedEmpty, QString* error);
  // With `create` false nothing is written: a missing table or column fails.
  static bool ensureSchema(SQLite::Database& db, const RecordSchema& schema, QString* error, bool create = true);
  static OpenOutcome outcomeOfError(int sqliteCode);
  // Fills the columns ensureSchema() has just added to an older table: defaults, fresh keys and
  // the canonical shadows of the values already there.
  static void fillAddedColumns(SQLite::Database& db, const RecordSchema& schema, const QStringList& added);
  static QString keepAside(const QString& path);
  bool registerSchemas(const std::vector<const RecordSchema*>& schemas, QString* error);

  SQLite::Statement& statement(const std::string& sql);
  std::shared_ptr<Record> adopt(const RecordSchema& schema, std::int64_t oid, std::vector<QVariant> values);
  static std::vector<QVariant> readFields(const RecordSchema& schema, SQLite::Statement& row);
  std::shared_ptr<Record> liveRecord(const RecordSchema& schema, std::int64_t oid) const;
  // SQLite's count of commits by other connections; none when it cannot be read.
  std::optional<std::int64_t> dataVersion();
  void loadLists(Record& record);

  // Called by Record.
  bool recordWillChange(Record& record, int field, const QVariant& value);
  bool listWillAppend(Record& owner, int list, const std::shared_ptr<Record>& item);
  void forget(const RecordSchema& schema, std::int64_t oid);

  bool checkWritable(const char* operation, const Record* record);
  std::shared_ptr<Record> store(const std::shared_ptr<Record>& record, bool update);
  void insertRow(const std::shared_ptr<Record>& record);
  void updateRow(Record& live);
  void storeLists(Record& owner, const std::vector<std::vector<std::shared_ptr<Record>>>& lists, bool update);
  void snapshot(Record& record);
  void fail(const QString& message);
  void rollBack();

  QString path_;
  QString keptAsidePath_;
  bool freshStart_ = false;
  std::unique_ptr<SQLite::Database> db_;
  std::vector<const RecordSchema*> schemas_;
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
  std::unordered_map<const RecordSchema*, std::unordered_map<std::int64_t, std::weak_ptr<Record>>> live_;
  std::unique_ptr<Transaction> txn_;
  // The records of each class in row order, as the last read of the whole class found them. They
  // stand while nothing can have changed the rows: no write through this store (which clears
  // them) and no commit by another connection since `wholeClassesVersion_`. A record that has
  // died since needs its row read again, so the class is read afresh.
  std::unordered_map<const RecordSchema*, std::vector<std::weak_ptr<Record>>> wholeClasses_;
  std::optional<std::int64_t> wholeClassesVersion_;
  std::uint64_t writesBegun_ = 0;
  QString injectedFailure_;
  bool readOnly_ = false;
};

}  // namespace quillet
