#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/store/RecordSchema.h"

namespace quillet {

class ObjectStore;

// The base of every stored record class. A record starts unstored and free to change; once an
// ObjectStore holds it, it is the one live object for its row, its fields change only inside a
// write transaction of that store, and deleting it invalidates it. An invalidated record reads
// as empty values (empty text, no date, false, empty lists) and ignores changes.
class Record : public std::enable_shared_from_this<Record> {
 public:
  virtual ~Record();
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  const RecordSchema& recordSchema() const { return *schema_; }
  bool isInvalidated() const { return invalidated_; }
  // Held by a store and not deleted.
  bool isStored() const { return store_ != nullptr && !invalidated_; }
  const std::shared_ptr<ObjectStore>& store() const { return store_; }

  // Generic field access by schema position, for the store and for generic code (migrations).
  QVariant value(int field) const;
  bool setValue(int field, const QVariant& value);

 protected:
  explicit Record(const RecordSchema& schema);

  QString stringValue(int field) const { return value(field).toString(); }
  bool boolValue(int field) const { return value(field).toBool(); }
  std::optional<QDateTime> dateValue(int field) const;
  void setDate(int field, const std::optional<QDateTime>& date);

  template <class T>
  std::vector<std::shared_ptr<T>> listValue(int list) const {
    std::vector<std::shared_ptr<T>> out;
    if (invalidated_) return out;
    out.reserve(lists_[size_t(list)].size());
    for (const auto& r : lists_[size_t(list)]) out.push_back(std::static_pointer_cast<T>(r));
    return out;
  }
  // Appends at the end; for a stored record inside a write transaction, storing the item too.
  bool appendToList(int list, const std::shared_ptr<Record>& item);

 private:
  friend class ObjectStore;

  const RecordSchema* schema_;
  std::vector<QVariant> values_;
  std::vector<std::vector<std::shared_ptr<Record>>> lists_;
  std::shared_ptr<ObjectStore> store_;  // keeps the store open while a live record exists
  std::int64_t oid_ = 0;                // the row, while stored
  bool invalidated_ = false;
  // Set while the store makes a record for a row it read: the row's values replace the defaults
  // at once, so they are not made (a new id is a random number, which is slow to draw).
  static thread_local bool readingRow_;
};

// The empty value of a field type: what a new record holds without a default, and what an
// invalidated record reads.
QVariant emptyValue(FieldType type);

}  // namespace quillet
