/*
 * Opens the application's database file with the four record schemas and runs write transactions
 * on it. Both write functions end in the one that takes a store pointer, where a null store or a
 * failed transaction becomes a log entry and false. The rebuild from note files belongs to
 * openApplicationStore, so opening by path skips it.
 */
#include "store/RecordStore.h"

#include "platform/log/Logger.h"
#include "store/Note.h"
#include "store/Quillet.h"
#include "store/Task.h"
#include "store/TaskList.h"
#include "store/URLProvider.h"

namespace quillet {

const std::vector<const RecordSchema*>& RecordStore::schemas() {
  static const std::vector<const RecordSchema*> all{&Quillet::schema(), &Note::schema(), &Task::schema(),
                                                    &TaskList::schema()};
  return all;
}

RecordStore::Opening RecordStore::openApplicationStore() {
  Opening opening;
  opening.store =
      ObjectStore::open(URLProvider::databaseFileURL().toLocalFile(), schemas(), &opening.error, &opening.problem);
  // Without a granted claim nothing is listed again and `rebuilt` stays unset.
  if (opening.store && opening.store->claimFreshStart()) opening.rebuilt = NoteRecordRebuilder(*opening.store).rebuild();
  return opening;
}

std::shared_ptr<ObjectStore> RecordStore::open() { return openApplicationStore().store; }

std::shared_ptr<ObjectStore> RecordStore::open(const QString& path) { return ObjectStore::open(path, schemas()); }

bool RecordStore::write(const char* operation, const std::function<void(ObjectStore&)>& body) {
  // The temporary shared pointer lives until the inner call returns, so the store stays held for
  // the whole transaction.
  return write(open().get(), operation, body);
}

bool RecordStore::write(ObjectStore* db, const char* operation, const std::function<void(ObjectStore&)>& body) {
  if (!db) {
    QLOG_ERROR("{}: the store cannot be opened", operation);
    return false;
  }
  QString error;
  if (db->write([&] { body(*db); }, &error)) return true;
  QLOG_ERROR("{}: {}", operation, error);
  return false;
}

}  // namespace quillet
