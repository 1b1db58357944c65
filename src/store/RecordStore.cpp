#include "store/RecordStore.h"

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

std::shared_ptr<ObjectStore> RecordStore::open() { return open(URLProvider::databaseFileURL().toLocalFile()); }

std::shared_ptr<ObjectStore> RecordStore::open(const QString& path) { return ObjectStore::open(path, schemas()); }

}  // namespace quillet
