#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/store/ObjectStore.h"

namespace quillet {

// The store's default configuration: every record class of the application on one file, by
// default the storage folder's database file. Every caller that opens the same file shares one
// ObjectStore and so sees the same records.
class RecordStore {
 public:
  static const std::vector<const RecordSchema*>& schemas();
  static std::shared_ptr<ObjectStore> open();
  static std::shared_ptr<ObjectStore> open(const QString& path);
};

}  // namespace quillet
