#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "store/RecordStore.h"

namespace quillet {

class ObjectStore;

// Opens the application's store before anything else needs it, and tells the user what they must
// know: a store another program holds (try again or quit; the file stays as it is), a damaged
// store that was kept aside and where it went, an empty store that the note files filled again,
// or a store that cannot be opened at all.
class StoreStartupCheck {
 public:
  struct Prompts {
    // Asks whether to try again; false means quit.
    std::function<bool(const QString& message)> askToRetry;
    // Tells something the user must know before Quillet quits, and waits until it has been seen.
    std::function<void(const QString& message)> tell;
    // Tells something the user should know while the start goes on: it must not wait, or the note
    // window and a second start's hand-over would wait with it.
    std::function<void(const QString& message)> inform;
  };
  // How the application's store is opened; tests give their own.
  using Opener = std::function<RecordStore::Opening()>;

  explicit StoreStartupCheck(Prompts prompts, Opener opener = &RecordStore::openApplicationStore);

  // True (with the store in store()) when start-up may go on; false when Quillet should quit.
  bool run();
  const std::shared_ptr<ObjectStore>& store() const { return store_; }

  static QString lockedMessage(const QString& path);
  static QString keptAsideMessage(const QString& keptAsidePath, const std::optional<NoteRecordRebuilder::Report>& rebuilt);
  static QString emptyStoreMessage(const NoteRecordRebuilder::Report& rebuilt);
  static QString failedMessage(const QString& path, const QString& reason);

 private:
  Prompts prompts_;
  Opener opener_;
  std::shared_ptr<ObjectStore> store_;
};

}  // namespace quillet
