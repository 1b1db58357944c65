#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace quillet {

class Record;

enum class FieldType {
  String,        // QString, never null
  Bool,          // bool
  Date,          // QDateTime, always present
  OptionalDate,  // QDateTime, or a null QVariant for "none"
};

struct FieldSpec {
  QString name;
  FieldType type = FieldType::String;
  // Equality queries on this field compare by Unicode canonical equivalence (precomposed and
  // decomposed forms match); the stored text itself is kept exactly as given.
  bool canonical = false;
  // The value a new record starts with; empty means the type's empty value.
  std::function<QVariant()> makeDefault;
};

struct RecordSchema;

// An ordered to-many list of records of another class, kept in a position table.
struct ListSpec {
  QString name;
  const RecordSchema& (*target)() = nullptr;
};

// How one record class is laid out in the store: one table, its columns in field order.
struct RecordSchema {
  QString className;
  QString primaryKey;  // a String field, or empty when the class has none
  std::vector<FieldSpec> fields;
  std::vector<ListSpec> lists;
  // Lookup indexes over fields (an optimisation only; queries work without them).
  std::vector<QStringList> indexes;
  // Makes a record in its default state; the store uses it to materialise stored rows.
  std::function<std::shared_ptr<Record>()> make;

  int fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == name) return int(i);
    return -1;
  }
  int listIndex(const QString& name) const {
    for (size_t i = 0; i < lists.size(); ++i)
      if (lists[i].name == name) return int(i);
    return -1;
  }
  int primaryKeyIndex() const { return primaryKey.isEmpty() ? -1 : fieldIndex(primaryKey); }
};

}  // namespace quillet
