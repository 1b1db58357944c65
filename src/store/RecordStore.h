#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/store/ObjectStore.h"
#include "store/NoteRecordRebuilder.h"

namespace quillet {

// The store's default configuration: every record class of the application on one file, by
// default the storage folder's database file. Every caller that opens the same file shares one
// ObjectStore and so sees the same records.
class RecordStore {
 public:
  // The application's store as it was opened, or why there is none.
  struct Opening {
    std::shared_ptr<ObjectStore> store;
    ObjectStore::OpenProblem problem = ObjectStore::OpenProblem::None;
    QString error;
    // When this opening found the store empty: what was listed again from the note files.
    std::optional<NoteRecordRebuilder::Report> rebuilt;
  };

  static const std::vector<const RecordSchema*>& schemas();
  // The application's store. The first opening of a store that began empty (new, empty or kept
  // aside) lists the note files under the storage folder again.
  static Opening openApplicationStore();
  static std::shared_ptr<ObjectStore> open();
  static std::shared_ptr<ObjectStore> open(const QString& path);

  // One write transaction on a connection of its own to the application's store, as the records'
  // own operations make them: a store that cannot be opened or a failed transaction is logged at
  // error level, naming `operation`. True when the transaction was committed.
  static bool write(const char* operation, const std::function<void(ObjectStore&)>& body);
  // The same on a store already open (none counts as a failure), as the managers make them.
  static bool write(ObjectStore* store, const char* operation, const std::function<void(ObjectStore&)>& body);
};

}  // namespace quillet
