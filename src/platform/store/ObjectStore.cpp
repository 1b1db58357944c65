#include "platform/store/ObjectStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <algorithm>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <utility>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PrivateFolder.h"
#include "platform/log/Logger.h"

namespace quillet {

// Marks files written by this store, so that some other program's SQLite file is never taken for
// ours and filled with our tables.
constexpr int kApplicationId = 0x51554C54;  // "QULT"

namespace {

// Read when a connection is opened, so a new value does not reach stores that are already open.
int busyTimeoutMs = 2000;

// Never destroyed: stores held by process-long singletons unregister themselves at exit.
std::map<QString, std::weak_ptr<ObjectStore>>& registry() {
  // The entries are weak: the registry finds an open store but does not keep it open.
  static auto* stores = new std::map<QString, std::weak_ptr<ObjectStore>>();
  return *stores;
}

// Relative or linked spellings of an existing file give one key, so a second open finds the store
// already there. Qt returns an empty canonical path for a file that does not exist; then the
// cleaned absolute path is used.
QString registryKey(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A quote inside the name is not escaped. The callers rely on ensureSchema() having let only plain
// identifiers through.
std::string quoted(const QString& identifier) { return '"' + identifier.toStdString() + '"'; }

// A leading underscore is refused, so a field cannot clash with the _oid column: "note_1" passes,
// "_oid" and "1st" do not.
bool isPlainIdentifier(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
  return pattern.match(name).hasMatch();
}

// The shadow column of a canonical field: "title" has its comparable text in "title__canon".
QString canonicalColumn(const FieldSpec& f) { return f.name + QStringLiteral("__canon"); }
// A class "Note" with a list "tags" keeps that list in the table "Note__tags".
QString listTable(const RecordSchema& s, const ListSpec& l) { return s.className + QStringLiteral("__") + l.name; }

// Composes accents, so that "é" typed as one character equals "e" followed by a combining accent.
// Upper and lower case stay different.
QString canonicalText(const QVariant& v) { return v.toString().normalized(QString::NormalizationForm_C); }

const char* columnType(FieldType type) {
  switch (type) {
    case FieldType::String: return "TEXT";
    case FieldType::Bool: return "INTEGER";
    // Dates are stored as milliseconds since the epoch, and a missing date as NULL.
    case FieldType::Date:
    case FieldType::OptionalDate: return "INTEGER";
  }
  return "TEXT";
}

// A column as the schema wants it. notNull also decides whether a column added to an old table
// gets a default.
struct Column {
  QString name;
  QString type;
  bool notNull;
};

// The order is _oid, the fields, then the shadows, and bindFields() counts on it. With the fields
// title (canonical) and done this gives _oid, title, done, title__canon. Change both functions
// together.
std::vector<Column> tableColumns(const RecordSchema& s) {
  std::vector<Column> cols{{QStringLiteral("_oid"), QStringLiteral("INTEGER"), false}};
  // The two date types may be NULL, because bindValue() writes an absent date that way.
  for (const FieldSpec& f : s.fields)
    cols.push_back({f.name, QLatin1String(columnType(f.type)),
                    f.type == FieldType::String || f.type == FieldType::Bool});
  for (const FieldSpec& f : s.fields)
    if (f.canonical) cols.push_back({canonicalColumn(f), QStringLiteral("TEXT"), true});
  return cols;
}

// Used to check a list table that exists already; a new one is made from the SQL text in
// ensureSchema(). The two must name the same columns.
std::vector<Column> listColumns() {
  return {{QStringLiteral("owner"), QStringLiteral("INTEGER"), true},
          {QStringLiteral("position"), QStringLiteral("INTEGER"), true},
          {QStringLiteral("target"), QStringLiteral("INTEGER"), true}};
}

// _oid comes first, so field f stands in result column f + 1, which is where readFields() looks.
// The shadows are not read back.
std::string selectList(const RecordSchema& s, const char* alias) {
  std::string sql = std::string(alias) + "._oid";
  for (const FieldSpec& f : s.fields) sql += ", " + std::string(alias) + "." + quoted(f.name);
  return sql;
}

void bindValue(SQLite::Statement& st, int index, FieldType type, const QVariant& v) {
  switch (type) {
    case FieldType::String: st.bind(index, v.toString().toStdString()); return;
    case FieldType::Bool: st.bind(index, v.toBool() ? 1 : 0); return;
    case FieldType::Date:
    case FieldType::OptionalDate: {
      const QDateTime d = v.toDateTime();
      // The one-argument bind() stores NULL. An invalid date is treated like a missing one, for
      // both date types.
      if (v.isNull() || !d.isValid()) st.bind(index);
      else st.bind(index, static_cast<int64_t>(d.toMSecsSinceEpoch()));
      return;
    }
  }
}

QVariant readValue(SQLite::Statement& st, int column, FieldType type) {
  SQLite::Column c = st.getColumn(column);
  switch (type) {
    // The byte count is passed along, so text with a zero byte inside is not cut short.
    case FieldType::String: return QString::fromUtf8(c.getText(""), c.getBytes());
    case FieldType::Bool: return c.getInt() != 0;
    case FieldType::Date:
      // In UTC: the same moment, without a look at the time zone for every row read.
      return c.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(c.getInt64(), Qt::UTC);
    case FieldType::OptionalDate:
      // NULL becomes an empty variant here, whereas a plain Date gives a variant holding an
      // invalid QDateTime.
      return c.isNull() ? QVariant() : QVariant(QDateTime::fromMSecsSinceEpoch(c.getInt64(), Qt::UTC));
  }
  return QVariant();
}

// Binds the values of every field (and the canonical shadows) from `first` on; returns the next index.
int bindFields(SQLite::Statement& st, int first, const RecordSchema& s, const std::vector<QVariant>& values) {
  // Needs one value per schema field, in schema order. Three fields of which one is canonical,
  // bound from 1 on, take the places 1 to 4; the result is 5, where updateRow() puts the _oid.
  int i = first;
  for (size_t f = 0; f < s.fields.size(); ++f) bindValue(st, i++, s.fields[f].type, values[f]);
  for (size_t f = 0; f < s.fields.size(); ++f)
    if (s.fields[f].canonical) st.bind(i++, canonicalText(values[f]).toStdString());
  return i;
}

// A lock held past the busy timeout is tried this often before the file counts as locked.
constexpr int kOpenAttempts = 3;

// A missing file gives -1, which open() must tell apart from an existing file of 0 bytes.
qint64 fileSize(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.size() : -1;
}

}  // namespace

// The state of a record before its first change in the running transaction.
struct ObjectStore::Snapshot {
  // Holding the record keeps it alive until the transaction ends, so the raw pointer used as the
  // key in Transaction::snapshots stays valid.
  std::shared_ptr<Record> record;
  std::vector<QVariant> values;
  std::vector<std::vector<std::shared_ptr<Record>>> lists;
  bool invalidated;
};

// The in-memory side of a running write(). That txn_ holds one of these is also the sign that
// changes are allowed.
struct ObjectStore::Transaction {
  // Empty means that nothing has failed so far, so a failure must never leave it empty; fail()
  // sees to that.
  QString error;
  std::unordered_map<Record*, Snapshot> snapshots;
  std::vector<std::shared_ptr<Record>> added;
  // The same records as in added, for quick lookup; insertRow() fills both.
  std::unordered_set<Record*> addedSet;
  // These keep their store_ and oid_ until the commit, because a rollback has to enter them in
  // live_ again.
  std::vector<std::shared_ptr<Record>> removed;
};

// Only a file that is no database or a damaged one is kept aside for a fresh start; a lock is
// someone else's passing hold, and anything else is reported with the file left where it is.
ObjectStore::OpenOutcome ObjectStore::outcomeOfError(int code) {
  // SQLite's extended codes carry the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
  // and 517 & 0xff is 5, SQLITE_BUSY.
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return OpenOutcome::Unusable;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_SCHEMA:
      return OpenOutcome::Locked;
    default:
      return OpenOutcome::Failed;
  }
}

void ObjectStore::setBusyTimeoutForTesting(int milliseconds) { busyTimeoutMs = milliseconds; }

ObjectStore::ObjectStore(QString path, std::unique_ptr<SQLite::Database> db) : path_(std::move(path)), db_(std::move(db)) {}

ObjectStore::~ObjectStore() {
  auto& stores = registry();
  const auto it = stores.find(registryKey(path_));
  // The last reference is gone by now, so this store's own entry has expired. An entry that still
  // locks belongs to a newer store on the same path and has to stay.
  if (it != stores.end() && it->second.expired()) stores.erase(it);
}

// --- Opening ------------------------------------------------------------------------------------

std::shared_ptr<ObjectStore> ObjectStore::open(const QString& path, const std::vector<const RecordSchema*>& schemas,
                                               QString* error, OpenProblem* problem) {
  QString reason;
  if (problem) *problem = OpenProblem::None;
  const auto failed = [&](const QString& why, OpenProblem kind = OpenProblem::Other) -> std::shared_ptr<ObjectStore> {
    QLOG_ERROR("cannot open the object store at {}: {}", path, why);
    if (error) *error = why;
    if (problem) *problem = kind;
    return nullptr;
  };
  if (path.isEmpty()) return failed(QStringLiteral("no file given"));

  const QString key = registryKey(path);
  if (auto existing = registry()[key].lock()) {
    if (!existing->registerSchemas(schemas, &reason)) return failed(reason);
    return existing;
  }

  if (!PrivateFolder::make(QFileInfo(path).absolutePath())) return failed(QStringLiteral("cannot create its folder"));
  // SQLite gives a new store the umask's mode and its log files the store's: made here first, the
  // three are this user's alone.
  if (const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      fd >= 0)
    ::close(fd);

  std::unique_ptr<SQLite::Database> handle;
  bool startedEmpty = false;
  OpenOutcome outcome = OpenOutcome::Failed;
  if (fileSize(path) == 0 && fileSize(path + QStringLiteral("-wal")) > 0) {
    // SQLite would delete the log of an empty file, and the log may hold every change.
    reason = QStringLiteral("the file is empty but its write-ahead log is not");
    outcome = OpenOutcome::Unusable;
  } else {
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
      outcome = openFile(path, schemas, handle, &startedEmpty, &reason);
      if (outcome != OpenOutcome::Locked) break;
      QLOG_INFO("the object store at {} is held by another connection ({}); attempt {} of {}", path, reason, attempt,
                kOpenAttempts);
    }
  }
  if (outcome == OpenOutcome::Locked)
    return failed(QStringLiteral("another program holds the file locked (%1)").arg(reason), OpenProblem::Locked);
  QString keptAside;
  if (outcome == OpenOutcome::Unusable) {
    keptAside = keepAside(path);
    if (keptAside.isEmpty()) return failed(reason + QStringLiteral("; it could not be moved aside"));
    QLOG_ERROR("the object store at {} cannot be used ({}); it was kept as {} and a new store is started", path,
               reason, keptAside);
    outcome = openFile(path, schemas, handle, &startedEmpty, &reason);
  }
  if (outcome != OpenOutcome::Opened)
    return failed(reason, outcome == OpenOutcome::Locked ? OpenProblem::Locked : OpenProblem::Other);

  auto store = std::shared_ptr<ObjectStore>(new ObjectStore(path, std::move(handle)));
  store->schemas_ = schemas;
  store->keptAsidePath_ = keptAside;
  store->freshStart_ = startedEmpty;
  registry()[key] = store;
  return store;
}

// Answers true once for a store that started without tables, and false from then on. Callers
// sharing the store share this answer too, so the first to ask gets it.
bool ObjectStore::claimFreshStart() { return std::exchange(freshStart_, false); }

// One attempt to open, check and prepare the file. The handle is filled only for Opened; in the
// other outcomes it stays empty and the connection closes on return. The error pointer must not be
// null.
ObjectStore::OpenOutcome ObjectStore::openFile(const QString& path, const std::vector<const RecordSchema*>& schemas,
                                               std::unique_ptr<SQLite::Database>& handle, bool* startedEmpty,
                                               QString* error) {
  handle.reset();
  try {
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                 busyTimeoutMs);
    // Only reads until the file is known to be ours and sound, so that a file we keep aside is
    // kept exactly as we found it. The first read fails for a file that is not SQLite.
    const int tables = db->execAndGet("SELECT count(*) FROM sqlite_master").getInt();
    const int appId = db->execAndGet("PRAGMA application_id").getInt();
    // A sound file gives the single row "ok"; otherwise the first row of the damage report is
    // taken.
    const std::string check = db->execAndGet("PRAGMA quick_check").getString();
    if (check != "ok") {
      // The report may span several lines, so it is folded into one and cut to 200 characters.
      const QString report = QString::fromStdString(check).simplified();
      *error = QStringLiteral("the file is damaged (%1)").arg(report.left(200));
      return OpenOutcome::Unusable;
    }
    // A file without tables passes whatever its id is, because it is about to be stamped as ours.
    if (tables > 0 && appId != kApplicationId) {
      // Sound, but someone else's: neither filled with our tables nor moved.
      *error = QStringLiteral("the file holds another program's tables");
      return OpenOutcome::Failed;
    }
    // The id, new tables and added columns take effect together. Leaving the block without
    // commit() rolls them back, also when ensureSchema() returns false.
    SQLite::Transaction transaction(*db);
    if (tables == 0) db->exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    for (const RecordSchema* s : schemas)
      if (!ensureSchema(*db, *s, error)) return OpenOutcome::Failed;
    transaction.commit();
    const std::string mode = db->execAndGet("PRAGMA journal_mode=WAL").getString();
    if (mode != "wal") QLOG_INFO("the object store at {} runs in journal mode {}", path, mode);
    handle = std::move(db);
    *startedEmpty = tables == 0;
    return OpenOutcome::Opened;
  } catch (const SQLite::Exception& e) {
    *error = QString::fromUtf8(e.what());
    return outcomeOfError(e.getErrorCode());
  }
}

// Creates no tables, adds no columns and moves no file. A damaged or foreign file is refused as a
// whole, while a class that does not fit is left out on its own.
std::shared_ptr<ObjectStore> ObjectStore::openReadOnly(const QString& path, const std::vector<const RecordSchema*>& schemas,
                                                       QString* error) {
  const auto failed = [&](const QString& why) -> std::shared_ptr<ObjectStore> {
    QLOG_ERROR("cannot open the object store at {} for reading: {}", path, why);
    if (error) *error = why;
    return nullptr;
  };
  if (path.isEmpty()) return failed(QStringLiteral("no file given"));
  // A store already open on this path is handed out as it is, able to write, and its schemas are
  // not extended. find() is used because operator[] would leave an empty entry behind.
  const auto existing = registry().find(registryKey(path));
  if (existing != registry().end())
    if (auto store = existing->second.lock()) return store;
  if (!QFileInfo(path).isFile()) return failed(QStringLiteral("there is no store file"));

  std::unique_ptr<SQLite::Database> db;
  std::vector<const RecordSchema*> readable;
  try {
    // A file without a write-ahead log is read as immutable, which leaves no journal files
    // beside it; with a log, SQLite needs its shared-memory file to read the logged changes.
    const bool hasLog = QFileInfo::exists(path + QStringLiteral("-wal"));
    const std::string name = hasLog ? path.toStdString()
                                    : (QUrl::fromLocalFile(path).toEncoded() + "?immutable=1").toStdString();
    db = std::make_unique<SQLite::Database>(name, SQLITE_OPEN_READONLY | (hasLog ? 0 : SQLITE_OPEN_URI), busyTimeoutMs);
    const int appId = db->execAndGet("PRAGMA application_id").getInt();
    const std::string check = db->execAndGet("PRAGMA quick_check").getString();
    if (check != "ok")
      return failed(QStringLiteral("the file is damaged (%1)").arg(QString::fromStdString(check).simplified().left(200)));
    // Stricter than openFile(): a file without tables gets no exception, as nothing can be stamped
    // here.
    if (appId != kApplicationId) return failed(QStringLiteral("the file is not one of our stores"));
    // A class left out here is missing from schemas_, so objects() gives an empty list for it and
    // count() gives 0.
    for (const RecordSchema* s : schemas) {
      QString reason;
      if (ensureSchema(*db, *s, &reason, false)) readable.push_back(s);
      else QLOG_ERROR("the store at {} has no readable {} records: {}", path, s->className, reason);
    }
  } catch (const SQLite::Exception& e) {
    return failed(QString::fromUtf8(e.what()));
  }
  // Not entered in the registry, so a later open() of the same path cannot be given a store that
  // refuses to write.
  auto store = std::shared_ptr<ObjectStore>(new ObjectStore(path, std::move(db)));
  store->schemas_ = std::move(readable);
  store->readOnly_ = true;
  return store;
}

// Brings the tables of one class to the expected layout or, with create false, just reports what
// is missing. A false result or an exception may come after some statements have run, so callers
// that create wrap it in a transaction and let that roll back.
bool ObjectStore::ensureSchema(SQLite::Database& db, const RecordSchema& s, QString* error, bool create) {
  bool namesOk = isPlainIdentifier(s.className);
  for (const FieldSpec& f : s.fields) namesOk = namesOk && isPlainIdentifier(f.name);
  // loadLists() and remove() call target without checking it, so a list lacking one is refused
  // here.
  for (const ListSpec& l : s.lists) namesOk = namesOk && isPlainIdentifier(l.name) && l.target;
  // An empty primaryKey means that the class has no key; a key that names no field is an error.
  if (!namesOk || (!s.primaryKey.isEmpty() && s.primaryKeyIndex() < 0)) {
    *error = QStringLiteral("the record class %1 is not described correctly").arg(s.className);
    return false;
  }

  // Creates the table, or adds to the one there the columns of ours it lacks (an older layout),
  // keeping its rows; columns beyond ours stay untouched. Names the added columns in `added`.
  const auto ensureTable = [&](const QString& table, const std::vector<Column>& expected, const std::string& createSQL,
                               QStringList* added) {
    // SQLite returns no rows for a table that does not exist, which is how a missing table is
    // recognised below. Result column 1 holds the column name.
    SQLite::Statement info(db, "PRAGMA table_info(" + quoted(table) + ")");
    QStringList found;
    while (info.executeStep()) found << QString::fromStdString(info.getColumn(1).getString());
    info.reset();
    if (found.empty()) {
      if (!create) {
        *error = QStringLiteral("there is no table %1").arg(table);
        return false;
      }
      // The added list stays empty for a new table: it has no rows whose values would need
      // filling.
      db.exec(createSQL);
      return true;
    }
    // Columns are compared by name alone; a different type or constraint goes unnoticed.
    for (const Column& c : expected) {
      if (found.contains(c.name)) continue;
      if (!create) {
        *error = QStringLiteral("the table %1 has no column %2").arg(table, c.name);
        return false;
      }
      if (c.name == QLatin1String("_oid")) {
        // Without it the rows have no identity we could keep; the table is not one of ours.
        *error = QStringLiteral("the table %1 has no column _oid; it was not made by this program").arg(table);
        return false;
      }
      std::string sql = "ALTER TABLE " + quoted(table) + " ADD COLUMN " + quoted(c.name) + " " + c.type.toStdString();
      // SQLite refuses to add a NOT NULL column without a default. Date columns get none, so the
      // old rows read as having no date.
      if (c.notNull) sql += c.type == QLatin1String("TEXT") ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
      db.exec(sql);
      *added << c.name;
    }
    if (!added->isEmpty())
      QLOG_INFO("the store's table {} lacked the columns {}; they were added and its rows kept", table,
                added->join(QStringLiteral(", ")));
    return true;
  };

  // As INTEGER PRIMARY KEY, _oid is SQLite's own row id, which insertRow() gets back after an
  // insert. The key field of the schema is an ordinary column with UNIQUE.
  std::string createTable = "CREATE TABLE " + quoted(s.className) + " (_oid INTEGER PRIMARY KEY";
  const int pk = s.primaryKeyIndex();
  for (const Column& c : tableColumns(s)) {
    if (c.name == QLatin1String("_oid")) continue;
    createTable += ", " + quoted(c.name) + " " + c.type.toStdString();
    if (c.notNull) createTable += " NOT NULL";
    if (pk >= 0 && c.name == s.primaryKey) createTable += " UNIQUE";
  }
  createTable += ")";
  QStringList added;
  if (!ensureTable(s.className, tableColumns(s), createTable, &added)) return false;
  if (!added.isEmpty()) fillAddedColumns(db, s, added);

  for (const ListSpec& l : s.lists) {
    const QString table = listTable(s, l);
    QStringList addedToList;
    if (!ensureTable(table, listColumns(),
                     "CREATE TABLE " + quoted(table) +
                         " (owner INTEGER NOT NULL, position INTEGER NOT NULL, target INTEGER NOT NULL,"
                         " PRIMARY KEY (owner, position))",
                     &addedToList))
      return false;
    // Lookups by owner use the table's primary key (owner, position). This index serves remove(),
    // which searches by target.
    if (create)
      db.exec("CREATE INDEX IF NOT EXISTS " + quoted(table + QStringLiteral("__target")) + " ON " + quoted(table) +
              " (target)");
  }
  // A missing index makes reads slower, not wrong, so it is no reason to refuse a class when only
  // reading.
  if (!create) return true;

  // The name carries the place in the list, as in "Note__index0", and IF NOT EXISTS looks at the
  // name alone. Changing the columns at an existing place leaves the old index in files that have
  // it.
  for (size_t i = 0; i < s.indexes.size(); ++i) {
    std::string cols;
    for (const QString& name : s.indexes[i]) {
      const int f = s.fieldIndex(name);
      if (f < 0) {
        *error = QStringLiteral("the index of %1 names an unknown field %2").arg(s.className, name);
        return false;
      }
      if (!cols.empty()) cols += ", ";
      // objects() compares canonical fields by their shadow, so that is the column to index.
      cols += quoted(s.fields[size_t(f)].canonical ? canonicalColumn(s.fields[size_t(f)]) : name);
    }
    db.exec("CREATE INDEX IF NOT EXISTS " + quoted(s.className + QStringLiteral("__index%1").arg(i)) + " ON " +
            quoted(s.className) + " (" + cols + ")");
  }
  return true;
}

// Gives the existing rows values for the columns just added, which so far hold the default from
// ALTER TABLE or NULL. Runs inside the transaction of ensureSchema()'s caller.
void ObjectStore::fillAddedColumns(SQLite::Database& db, const RecordSchema& s, const QStringList& added) {
  const std::string table = quoted(s.className);
  // Plain fields first: a canonical shadow is made from its field's value.
  for (size_t i = 0; i < s.fields.size(); ++i) {
    const FieldSpec& f = s.fields[i];
    if (!added.contains(f.name)) continue;
    if (int(i) == s.primaryKeyIndex()) {
      // Every row needs a key of its own before the key can be unique.
      std::vector<std::int64_t> oids;
      // The ids are gathered before the first UPDATE, so the table is not changed under a running
      // SELECT.
      SQLite::Statement rows(db, "SELECT _oid FROM " + table);
      while (rows.executeStep()) oids.push_back(rows.getColumn(0).getInt64());
      SQLite::Statement set(db, "UPDATE " + table + " SET " + quoted(f.name) + " = ? WHERE _oid = ?");
      for (std::int64_t oid : oids) {
        set.bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
        set.bind(2, static_cast<int64_t>(oid));
        set.exec();
        set.reset();
      }
      // ALTER TABLE cannot add a UNIQUE column, so this index does what UNIQUE does in a newly
      // created table.
      db.exec("CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(s.className + QStringLiteral("__primaryKey")) + " ON " +
              table + " (" + quoted(f.name) + ")");
    } else if (f.makeDefault) {
      // makeDefault() is called once and its result goes to all rows: a generated value, such as a
      // time, is the same in each of them.
      SQLite::Statement set(db, "UPDATE " + table + " SET " + quoted(f.name) + " = ?");
      bindValue(set, 1, f.type, f.makeDefault());
      set.exec();
    }
  }
  // Covers a field that was there before and is canonical only now, as well as one filled just
  // above.
  for (const FieldSpec& f : s.fields) {
    if (!f.canonical || !added.contains(canonicalColumn(f))) continue;
    std::vector<std::pair<std::int64_t, std::string>> rows;
    SQLite::Statement read(db, "SELECT _oid, " + quoted(f.name) + " FROM " + table);
    while (read.executeStep()) {
      SQLite::Column c = read.getColumn(1);
      rows.emplace_back(read.getColumn(0).getInt64(),
                        canonicalText(QString::fromUtf8(c.getText(""), c.getBytes())).toStdString());
    }
    SQLite::Statement set(db, "UPDATE " + table + " SET " + quoted(canonicalColumn(f)) + " = ? WHERE _oid = ?");
    for (const auto& [oid, text] : rows) {
      set.bind(1, text);
      set.bind(2, static_cast<int64_t>(oid));
      set.exec();
      set.reset();
    }
  }
}

// Adds record classes to a store that is already open. Those it knows, judged by address, are
// skipped, so opening again with the same schemas does not touch the file.
bool ObjectStore::registerSchemas(const std::vector<const RecordSchema*>& schemas, QString* error) {
  std::vector<const RecordSchema*> missing;
  for (const RecordSchema* s : schemas)
    if (std::find(schemas_.begin(), schemas_.end(), s) == schemas_.end()) missing.push_back(s);
  if (missing.empty()) return true;
  // SQLite has no nested BEGIN, so the transaction below could not start while write() is running.
  if (txn_) {
    *error = QStringLiteral("new record classes cannot be added during a write transaction");
    return false;
  }
  try {
    SQLite::Transaction transaction(*db_);
    for (const RecordSchema* s : missing)
      if (!ensureSchema(*db_, *s, error)) return false;
    transaction.commit();
  } catch (const SQLite::Exception& e) {
    *error = QString::fromUtf8(e.what());
    return false;
  }
  // Only after the commit, so that schemas_ never names a class whose tables were rolled back.
  schemas_.insert(schemas_.end(), missing.begin(), missing.end());
  return true;
}

// Returns the new path, or an empty string when the main file could not be moved. A journal file
// left behind is logged and does not change the result.
QString ObjectStore::keepAside(const QString& path) {
  const QString stem = path + QStringLiteral(".unusable-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = stem;
  // Takes the first free name of stem, stem-2, stem-3 and so on. The log is checked too, since
  // renaming onto one kept earlier could replace it.
  for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal")); ++n)
    aside = stem + QStringLiteral("-%1").arg(n);
  FileSystem& fs = FileSystem::current();
  // The main file goes first: if this fails nothing has moved yet, and open() gives up with the
  // files in place.
  if (QFileInfo::exists(path) && fs.rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
    return QString();
  // The journal files belong to the content: they go along, never away.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const QString from = path + QLatin1String(suffix);
    if (QFileInfo::exists(from) &&
        fs.rename(QFile::encodeName(from).constData(), QFile::encodeName(aside + QLatin1String(suffix)).constData()) != 0)
      QLOG_ERROR("could not move {} beside the kept store file {}", from, aside);
  }
  return aside;
}

// --- Reading ------------------------------------------------------------------------------------

SQLite::Statement& ObjectStore::statement(const std::string& sql) {
  // Statements are cached by their SQL text and owned by the store. Asking for the same text again
  // resets the same object, so take what you need from the rows before calling code that may use
  // that text.
  auto& slot = statements_[sql];
  if (!slot) slot = std::make_unique<SQLite::Statement>(*db_, sql);
  // reset() would throw the error of the statement's previous run again; tryReset() only returns
  // it.
  slot->tryReset();
  // SQLite keeps bound values across a reset. Cleared, a parameter that is not bound again counts
  // as NULL.
  slot->clearBindings();
  return *slot;
}

// Looks in memory only. Null means that no object exists for the row at the moment, not that there
// is no row.
std::shared_ptr<Record> ObjectStore::liveRecord(const RecordSchema& schema, std::int64_t oid) const {
  const auto table = live_.find(&schema);
  if (table == live_.end()) return nullptr;
  const auto it = table->second.find(oid);
  return it == table->second.end() ? nullptr : it->second.lock();
}

std::optional<std::int64_t> ObjectStore::dataVersion() {
  try {
    SQLite::Statement& st = statement("PRAGMA data_version");
    if (!st.executeStep()) return std::nullopt;
    const std::int64_t version = st.getColumn(0).getInt64();
    st.tryReset();
    return version;
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

// Turns a row into the live object for its oid. Callers first ask liveRecord(), since a second
// object for the same row would replace the first in live_.
std::shared_ptr<Record> ObjectStore::adopt(const RecordSchema& s, std::int64_t oid, std::vector<QVariant> values) {
  Record::readingRow_ = true;
  auto record = s.make();
  Record::readingRow_ = false;
  record->values_ = std::move(values);
  record->store_ = shared_from_this();
  record->oid_ = oid;
  // Entered before its lists are loaded. If A lists B and B lists A, loading B then finds A here;
  // otherwise the two would load each other without end.
  live_[&s][oid] = record;
  loadLists(*record);
  return record;
}

std::vector<QVariant> ObjectStore::readFields(const RecordSchema& s, SQLite::Statement& row) {
  std::vector<QVariant> values;
  values.reserve(s.fields.size());
  for (size_t f = 0; f < s.fields.size(); ++f) values.push_back(readValue(row, int(f) + 1, s.fields[f].type));
  return values;
}

std::vector<std::shared_ptr<Record>> ObjectStore::objects(const RecordSchema& s, const Query& query) {
  std::vector<std::shared_ptr<Record>> out;
  if (std::find(schemas_.begin(), schemas_.end(), &s) == schemas_.end()) {
    QLOG_ERROR("the store at {} does not hold records of class {}", path_, s.className);
    return out;
  }
  // The whole class, read outside a write: the rows last read stand while nothing changed them.
  const bool wholeClass = !txn_ && query.conditions().empty() && query.orderings().empty() && query.limitCount() < 0;
  std::optional<std::int64_t> version;
  if (wholeClass) {
    version = dataVersion();
    if (version != wholeClassesVersion_) {
      wholeClasses_.clear();
      wholeClassesVersion_ = version;
    }
    if (const auto known = wholeClasses_.find(&s); version && known != wholeClasses_.end()) {
      out.reserve(known->second.size());
      for (const auto& weak : known->second) {
        auto live = weak.lock();
        if (!live) break;
        out.push_back(std::move(live));
      }
      if (out.size() == known->second.size()) return out;
      out.clear();
    }
  }
  std::string sql = "SELECT " + selectList(s, "t") + " FROM " + quoted(s.className) + " t";
  std::vector<std::pair<FieldType, QVariant>> bindings;
  for (size_t i = 0; i < query.conditions().size(); ++i) {
    const auto& c = query.conditions()[i];
    const int f = s.fieldIndex(c.field);
    if (f < 0) {
      QLOG_ERROR("{} has no field {}", s.className, c.field);
      return out;
    }
    const FieldSpec& spec = s.fields[size_t(f)];
    sql += i == 0 ? " WHERE " : " AND ";
    if (!c.otherField.isEmpty()) {
      const int g = s.fieldIndex(c.otherField);
      if (g < 0) {
        QLOG_ERROR("{} has no field {}", s.className, c.otherField);
        return out;
      }
      const FieldSpec& other = s.fields[size_t(g)];
      sql += "t." + quoted(spec.canonical ? canonicalColumn(spec) : spec.name) + " = t." +
             quoted(spec.canonical && other.canonical ? canonicalColumn(other) : other.name);
    } else if (spec.canonical) {
      sql += "t." + quoted(canonicalColumn(spec)) + " = ?";
      bindings.emplace_back(FieldType::String, canonicalText(c.value));
    } else if (c.value.isNull() && spec.type == FieldType::OptionalDate) {
      sql += "t." + quoted(spec.name) + " IS NULL";
    } else {
      sql += "t." + quoted(spec.name) + " = ?";
      bindings.emplace_back(spec.type, c.value);
    }
  }
  sql += " ORDER BY ";
  for (const auto& o : query.orderings()) {
    if (s.fieldIndex(o.field) < 0) {
      QLOG_ERROR("{} has no field {}", s.className, o.field);
      return out;
    }
    sql += "t." + quoted(o.field) + (o.ascending ? " ASC, " : " DESC, ");
  }
  sql += "t._oid ASC";
  if (query.limitCount() >= 0) sql += " LIMIT " + std::to_string(query.limitCount());

  try {
    SQLite::Statement& st = statement(sql);
    for (size_t i = 0; i < bindings.size(); ++i) bindValue(st, int(i) + 1, bindings[i].first, bindings[i].second);
    struct Row {
      std::int64_t oid;
      std::shared_ptr<Record> live;
      std::vector<QVariant> values;
    };
    std::vector<Row> rows;
    while (st.executeStep()) {
      Row row{st.getColumn(0).getInt64(), nullptr, {}};
      row.live = liveRecord(s, row.oid);
      if (!row.live) row.values = readFields(s, st);
      rows.push_back(std::move(row));
    }
    // Lists are loaded only once the statement is done, so nested reads cannot disturb it.
    st.tryReset();
    out.reserve(rows.size());
    for (Row& row : rows) {
      if (!row.live) row.live = liveRecord(s, row.oid);
      if (!row.live) row.live = adopt(s, row.oid, std::move(row.values));
      out.push_back(std::move(row.live));
    }
    if (wholeClass && version) wholeClasses_[&s] = std::vector<std::weak_ptr<Record>>(out.begin(), out.end());
  } catch (const SQLite::Exception& e) {
    QLOG_ERROR("reading {} records from {} failed: {}", s.className, path_, e.what());
    out.clear();
  }
  return out;
}

void ObjectStore::loadLists(Record& record) {
  const RecordSchema& s = *record.schema_;
  for (size_t i = 0; i < s.lists.size(); ++i) {
    const RecordSchema& target = s.lists[i].target();
    // The ids are collected first: loading an item of the same class comes back into this function
    // and uses the same cached statement.
    std::vector<std::int64_t> oids;
    {
      SQLite::Statement& st = statement("SELECT target FROM " + quoted(listTable(s, s.lists[i])) +
                                        " WHERE owner = ? ORDER BY position");
      st.bind(1, static_cast<int64_t>(record.oid_));
      while (st.executeStep()) oids.push_back(st.getColumn(0).getInt64());
      st.tryReset();
    }
    std::vector<std::shared_ptr<Record>> items;
    for (std::int64_t oid : oids) {
      auto item = liveRecord(target, oid);
      if (!item) {
        // One row at a time keeps this simple; lists are short.
        const std::string sql = "SELECT " + selectList(target, "t") + " FROM " + quoted(target.className) +
                                " t WHERE t._oid = ?";
        SQLite::Statement& st = statement(sql);
        st.bind(1, static_cast<int64_t>(oid));
        // A target without a row is skipped, so the list in memory can be shorter than its table.
        if (!st.executeStep()) continue;
        // The values are copied out and the statement reset before adopt(), whose nested list
        // loading may run the same SQL.
        auto values = readFields(target, st);
        st.tryReset();
        item = adopt(target, oid, std::move(values));
      }
      items.push_back(std::move(item));
    }
    record.lists_[i] = std::move(items);
  }
}

std::int64_t ObjectStore::count(const RecordSchema& s) {
  // 0 stands for an empty table and also for a class not held here or a failed read; the failed
  // read is logged.
  if (std::find(schemas_.begin(), schemas_.end(), &s) == schemas_.end()) return 0;
  try {
    SQLite::Statement& st = statement("SELECT count(*) FROM " + quoted(s.className));
    const std::int64_t n = st.executeStep() ? st.getColumn(0).getInt64() : 0;
    st.tryReset();
    return n;
  } catch (const SQLite::Exception& e) {
    QLOG_ERROR("counting {} records in {} failed: {}", s.className, path_, e.what());
    return 0;
  }
}

QStringList ObjectStore::distinctValues(const RecordSchema& s, const QString& field) {
  QStringList values;
  if (std::find(schemas_.begin(), schemas_.end(), &s) == schemas_.end()) return values;
  const int f = s.fieldIndex(field);
  if (f < 0) {
    QLOG_ERROR("{} has no field {}", s.className, field);
    return values;
  }
  const FieldSpec& spec = s.fields[size_t(f)];
  const std::string table = quoted(s.className);
  const std::string key = quoted(spec.canonical ? canonicalColumn(spec) : spec.name);
  try {
    SQLite::Statement& st = statement("SELECT " + quoted(spec.name) + " FROM " + table + " WHERE _oid IN (SELECT min(_oid) FROM " +
                                      table + " GROUP BY " + key + ") ORDER BY _oid ASC");
    while (st.executeStep()) {
      const SQLite::Column c = st.getColumn(0);
      values << QString::fromUtf8(c.getText(""), c.getBytes());
    }
    st.tryReset();
  } catch (const SQLite::Exception& e) {
    QLOG_ERROR("reading the {} values of {} records from {} failed: {}", field, s.className, path_, e.what());
    values.clear();
  }
  return values;
}

void ObjectStore::forget(const RecordSchema& schema, std::int64_t oid) {
  const auto table = live_.find(&schema);
  if (table == live_.end()) return;
  const auto it = table->second.find(oid);
  // An entry that still locks belongs to a newer object for the same row and is left alone.
  if (it != table->second.end() && it->second.expired()) table->second.erase(it);
}

// --- Writing ------------------------------------------------------------------------------------

bool ObjectStore::write(const std::function<void()>& body, QString* error) {
  const auto self = shared_from_this();  // records unstored by a rollback may hold the last reference
  const auto report = [&](const QString& message) {
    if (error) *error = message;
    return false;
  };
  if (readOnly_) {
    QLOG_ERROR("the store at {} is open for reading only; the write is refused", path_);
    return report(QStringLiteral("the store is open for reading only"));
  }
  if (txn_) {
    QLOG_ERROR("a write transaction on {} was started inside another one; it is refused", path_);
    return report(QStringLiteral("write transactions cannot be nested"));
  }
  try {
    db_->exec("BEGIN IMMEDIATE");
  } catch (const SQLite::Exception& e) {
    return report(QString::fromUtf8(e.what()));
  }
  txn_ = std::make_unique<Transaction>();
  ++writesBegun_;
  wholeClasses_.clear();
  try {
    body();
  } catch (const std::exception& e) {
    fail(QString::fromUtf8(e.what()));
  }
  if (txn_->error.isEmpty() && !injectedFailure_.isEmpty()) fail(injectedFailure_);
  if (txn_->error.isEmpty()) {
    try {
      db_->exec("COMMIT");
    } catch (const SQLite::Exception& e) {
      fail(QString::fromUtf8(e.what()));
    }
  }
  if (!txn_->error.isEmpty()) {
    const QString message = txn_->error;
    rollBack();
    return report(message);
  }
  for (const auto& r : txn_->removed) {
    r->store_.reset();
    r->oid_ = 0;
  }
  txn_.reset();
  return true;
}

void ObjectStore::fail(const QString& message) {
  // The first message is kept, as later ones may only follow from it. An empty message is
  // replaced, since an empty error means success to write().
  if (txn_ && txn_->error.isEmpty()) txn_->error = message.isEmpty() ? QStringLiteral("unknown error") : message;
}

void ObjectStore::rollBack() {
  try {
    // After some errors SQLite ends the transaction by itself and is back in autocommit mode; a
    // ROLLBACK would then fail for lack of a transaction.
    if (!db_->getHandle() || !sqlite3_get_autocommit(db_->getHandle())) db_->exec("ROLLBACK");
  } catch (const SQLite::Exception& e) {
    QLOG_ERROR("rolling back a transaction on {} failed: {}", path_, e.what());
  }
  auto txn = std::move(txn_);
  for (auto& [ptr, snap] : txn->snapshots) {
    ptr->values_ = std::move(snap.values);
    ptr->lists_ = std::move(snap.lists);
    ptr->invalidated_ = snap.invalidated;
  }
  for (const auto& r : txn->removed) {
    // A record both added and deleted in this transaction has no row to return to; the next loop
    // detaches it.
    if (txn->addedSet.count(r.get())) continue;
    live_[r->schema_][r->oid_] = r;
  }
  // Added records become unstored objects again and can be added anew. They keep their present
  // values, because snapshot() takes no copy of them.
  for (const auto& r : txn->added) {
    auto& table = live_[r->schema_];
    const auto it = table.find(r->oid_);
    // The entry is erased only if it is for this very record; one deleted again in the same
    // transaction has already left the table.
    if (it != table.end() && it->second.lock() == r) table.erase(it);
    r->store_.reset();
    r->oid_ = 0;
    r->invalidated_ = false;
  }
}

// Refuses in two cases: outside write(), which is logged, and after an earlier failure, which is
// silent because write() reports that first error.
bool ObjectStore::checkWritable(const char* operation, const Record* record) {
  if (!txn_) {
    QLOG_ERROR("{} of a {} record in {} outside a write transaction is dropped", operation,
               record ? record->schema_->className : QString(), path_);
    return false;
  }
  return txn_->error.isEmpty();
}

void ObjectStore::snapshot(Record& record) {
  // Only the first call per record copies anything, so the copy shows the state before the
  // transaction. It must therefore come before the object is changed. Added records need none, as
  // a rollback unstores them.
  if (txn_->addedSet.count(&record) || txn_->snapshots.count(&record)) return;
  txn_->snapshots.emplace(&record, Snapshot{record.shared_from_this(), record.values_, record.lists_, record.invalidated_});
}

// Writes the new value to the row and saves the object's old state, but leaves values_ alone.
// False means that the row was not changed.
bool ObjectStore::recordWillChange(Record& record, int field, const QVariant& value) {
  if (!checkWritable("a change", &record)) return false;
  const RecordSchema& s = *record.schema_;
  const FieldSpec& spec = s.fields[size_t(field)];
  if (field == s.primaryKeyIndex()) {
    // Setting the key to the text it already has is accepted and needs no SQL.
    if (value.toString() == record.values_[size_t(field)].toString()) return true;
    fail(QStringLiteral("the primary key of a stored %1 cannot change").arg(s.className));
    return false;
  }
  try {
    std::string sql = "UPDATE " + quoted(s.className) + " SET " + quoted(spec.name) + " = ?";
    // The shadow changes in the same statement; left behind, it would let queries find the record
    // by its old text.
    if (spec.canonical) sql += ", " + quoted(canonicalColumn(spec)) + " = ?";
    sql += " WHERE _oid = ?";
    SQLite::Statement& st = statement(sql);
    bindValue(st, 1, spec.type, value);
    // The _oid is parameter 2 for a plain field and 3 for a canonical one, whose shadow takes
    // place 2.
    int next = 2;
    if (spec.canonical) st.bind(next++, canonicalText(value).toStdString());
    st.bind(next, static_cast<int64_t>(record.oid_));
    st.exec();
  } catch (const SQLite::Exception& e) {
    fail(QString::fromUtf8(e.what()));
    return false;
  }
  snapshot(record);
  return true;
}

// Unlike recordWillChange(), this also changes the object: the item is stored if need be, and the
// row and the list in memory both grow by one.
bool ObjectStore::listWillAppend(Record& owner, int list, const std::shared_ptr<Record>& item) {
  if (!checkWritable("a list change", &owner)) return false;
  const RecordSchema& s = *owner.schema_;
  const ListSpec& spec = s.lists[size_t(list)];
  if (item->schema_ != &spec.target()) {
    fail(QStringLiteral("%1.%2 holds only %3 records").arg(s.className, spec.name, spec.target().className));
    return false;
  }
  const auto stored = store(item, false);
  if (!stored || !txn_->error.isEmpty()) return false;
  try {
    const std::string table = quoted(listTable(s, spec));
    // The new item goes after the highest position, or to 0 in an empty list. Gaps are not reused:
    // with 0 and 2 left after a deletion, the next position is 3.
    SQLite::Statement& st = statement("INSERT INTO " + table +
                                      " (owner, position, target) VALUES (?, (SELECT COALESCE(MAX(position) + 1, 0) FROM " +
                                      table + " WHERE owner = ?), ?)");
    st.bind(1, static_cast<int64_t>(owner.oid_));
    st.bind(2, static_cast<int64_t>(owner.oid_));
    st.bind(3, static_cast<int64_t>(stored->oid_));
    st.exec();
  } catch (const SQLite::Exception& e) {
    fail(QString::fromUtf8(e.what()));
    return false;
  }
  snapshot(owner);
  owner.lists_[size_t(list)].push_back(stored);
  return true;
}

void ObjectStore::add(const std::shared_ptr<Record>& record) {
  // Without update, a primary key that is already in the table breaks its UNIQUE rule and fails
  // the transaction.
  if (checkWritable("adding", record.get())) store(record, false);
}

// Returns the object to go on with: the live one when its key was already stored, otherwise the
// one passed in, which also comes back when storing fails.
std::shared_ptr<Record> ObjectStore::addOrUpdate(const std::shared_ptr<Record>& record) {
  if (!checkWritable("adding", record.get())) return record;
  const auto live = store(record, true);
  return live ? live : record;
}

std::shared_ptr<Record> ObjectStore::store(const std::shared_ptr<Record>& record, bool update) {
  if (!record) {
    fail(QStringLiteral("no record to store"));
    return nullptr;
  }
  const RecordSchema& s = *record->schema_;
  if (record->invalidated_) {
    fail(QStringLiteral("a deleted %1 cannot be stored again").arg(s.className));
    return nullptr;
  }
  // Already stored here, so there is nothing to do. This also ends the recursion when the lists of
  // a new record lead back to it.
  if (record->store_.get() == this) return record;
  if (record->store_) {
    fail(QStringLiteral("the %1 belongs to another store").arg(s.className));
    return nullptr;
  }
  if (std::find(schemas_.begin(), schemas_.end(), &s) == schemas_.end()) {
    fail(QStringLiteral("the store does not hold records of class %1").arg(s.className));
    return nullptr;
  }
  try {
    const int pk = s.primaryKeyIndex();
    if (update && pk >= 0) {
      SQLite::Statement& st =
          statement("SELECT _oid FROM " + quoted(s.className) + " WHERE " + quoted(s.primaryKey) + " = ?");
      bindValue(st, 1, FieldType::String, record->values_[size_t(pk)]);
      const bool exists = st.executeStep();
      // The id is copied and the statement reset before objects() runs further queries.
      const std::int64_t oid = exists ? st.getColumn(0).getInt64() : 0;
      st.tryReset();
      if (exists) {
        auto live = liveRecord(s, oid);
        if (!live) {
          // The key condition may compare canonical text and match more than one row, so the right
          // one is picked by its oid.
          for (auto& r : objects(s, Query().where(s.primaryKey, record->values_[size_t(pk)])))
            if (r->oid_ == oid) live = r;
        }
        if (!live) {
          fail(QStringLiteral("the stored %1 could not be read").arg(s.className));
          return nullptr;
        }
        snapshot(*live);
        // The values move into the live object, so those who hold it see the update. The record
        // passed in stays unstored.
        live->values_ = record->values_;
        updateRow(*live);
        storeLists(*live, record->lists_, update);
        return txn_->error.isEmpty() ? live : nullptr;
      }
    }
    // Must come before the lists: their rows need the new oid as owner.
    insertRow(record);
    // A copy, because storeLists() replaces the entries of record->lists_ while it works through
    // the lists it was given.
    const auto lists = record->lists_;
    storeLists(*record, lists, update);
  } catch (const SQLite::Exception& e) {
    fail(QString::fromUtf8(e.what()));
    return nullptr;
  }
  return txn_->error.isEmpty() ? record : nullptr;
}

void ObjectStore::insertRow(const std::shared_ptr<Record>& record) {
  const RecordSchema& s = *record->schema_;
  std::string names, marks;
  // The names follow the order in which bindFields() binds. _oid is left out so that SQLite
  // assigns it.
  for (const Column& c : tableColumns(s)) {
    if (c.name == QLatin1String("_oid")) continue;
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
    }
    names += quoted(c.name);
    marks += "?";
  }
  SQLite::Statement& st = statement("INSERT INTO " + quoted(s.className) + " (" + names + ") VALUES (" + marks + ")");
  bindFields(st, 1, s, record->values_);
  st.exec();
  // Reached only if the INSERT worked, so a refused record does not look stored.
  record->oid_ = db_->getLastInsertRowid();
  record->store_ = shared_from_this();
  live_[&s][record->oid_] = record;
  txn_->added.push_back(record);
  txn_->addedSet.insert(record.get());
}

// Writes all fields and shadows from live.values_, so the new values must be in the object before
// the call.
void ObjectStore::updateRow(Record& live) {
  const RecordSchema& s = *live.schema_;
  std::string sets;
  for (const Column& c : tableColumns(s)) {
    if (c.name == QLatin1String("_oid")) continue;
    if (!sets.empty()) sets += ", ";
    sets += quoted(c.name) + " = ?";
  }
  SQLite::Statement& st = statement("UPDATE " + quoted(s.className) + " SET " + sets + " WHERE _oid = ?");
  const int next = bindFields(st, 1, s, live.values_);
  st.bind(next, static_cast<int64_t>(live.oid_));
  st.exec();
}

// Replaces the owner's list rows by the given items, numbered from 0. It takes no snapshot: the
// owner must be new in this transaction or already saved by store().
void ObjectStore::storeLists(Record& owner, const std::vector<std::vector<std::shared_ptr<Record>>>& lists, bool update) {
  const RecordSchema& s = *owner.schema_;
  for (size_t i = 0; i < s.lists.size(); ++i) {
    const std::string table = quoted(listTable(s, s.lists[i]));
    SQLite::Statement& clear = statement("DELETE FROM " + table + " WHERE owner = ?");
    clear.bind(1, static_cast<int64_t>(owner.oid_));
    clear.exec();
    std::vector<std::shared_ptr<Record>> items;
    for (const auto& item : lists[i]) {
      if (item->schema_ != &s.lists[i].target()) {
        fail(QStringLiteral("%1.%2 holds only %3 records").arg(s.className, s.lists[i].name, s.lists[i].target().className));
        return;
      }
      // May return another object than the one given: with update, an item whose key exists is
      // replaced by its live record, and the list then holds that one.
      auto stored = store(item, update);
      if (!stored) return;
      // Fetched anew for each item, after store(), whose nested lists may have used the same
      // cached statement.
      SQLite::Statement& st = statement("INSERT INTO " + table + " (owner, position, target) VALUES (?, ?, ?)");
      st.bind(1, static_cast<int64_t>(owner.oid_));
      st.bind(2, static_cast<int64_t>(items.size()));
      st.bind(3, static_cast<int64_t>(stored->oid_));
      st.exec();
      items.push_back(std::move(stored));
    }
    owner.lists_[i] = std::move(items);
  }
}

void ObjectStore::remove(const std::shared_ptr<Record>& record) {
  if (!checkWritable("deleting", record.get())) return;
  if (!record || record->store_.get() != this || record->invalidated_) {
    // Fails the whole transaction. A record deleted earlier in the same write() ends here too, as
    // it is already invalidated.
    fail(QStringLiteral("the record to delete is not stored here"));
    return;
  }
  const RecordSchema& s = *record->schema_;
  try {
    SQLite::Statement& del = statement("DELETE FROM " + quoted(s.className) + " WHERE _oid = ?");
    del.bind(1, static_cast<int64_t>(record->oid_));
    del.exec();
    // Only the list rows go; the records that stood in those lists stay stored.
    for (const ListSpec& l : s.lists) {
      SQLite::Statement& st = statement("DELETE FROM " + quoted(listTable(s, l)) + " WHERE owner = ?");
      st.bind(1, static_cast<int64_t>(record->oid_));
      st.exec();
    }
    // A deleted record leaves every list that held it.
    for (const RecordSchema* owner : schemas_) {
      for (size_t i = 0; i < owner->lists.size(); ++i) {
        if (&owner->lists[i].target() != &s) continue;
        // The DELETE reaches owners that are not loaded, and the loop below brings the loaded ones
        // in line.
        SQLite::Statement& st = statement("DELETE FROM " + quoted(listTable(*owner, owner->lists[i])) + " WHERE target = ?");
        st.bind(1, static_cast<int64_t>(record->oid_));
        st.exec();
        for (auto& [oid, weak] : live_[owner]) {
          const auto holder = weak.lock();
          if (!holder) continue;
          auto& items = holder->lists_[i];
          if (std::find(items.begin(), items.end(), record) == items.end()) continue;
          snapshot(*holder);
          // A record can stand in a list more than once; all its places are cleared, as the DELETE
          // did in the table.
          items.erase(std::remove(items.begin(), items.end(), record), items.end());
        }
      }
    }
  } catch (const SQLite::Exception& e) {
    fail(QString::fromUtf8(e.what()));
    return;
  }
  // Taken before the flag is set, so that a rollback makes the record valid again.
  snapshot(*record);
  record->invalidated_ = true;
  // From here on liveRecord() no longer finds it. Its store_ and oid_ stay until the commit,
  // because rollBack() uses them.
  live_[&s].erase(record->oid_);
  txn_->removed.push_back(record);
}

}  // namespace quillet
