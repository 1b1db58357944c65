/*
 * Keeps a record's field values and lists in memory and passes changes to the owning store once
 * there is one. An index outside the schema is turned away first, then an invalidated record, and
 * only then is the store asked; an unstored record changes directly.
 */
#include "platform/store/Record.h"

#include "platform/log/Logger.h"
#include "platform/store/ObjectStore.h"

namespace quillet {

QVariant emptyValue(FieldType type) {
  switch (type) {
    case FieldType::String: return QString();
    case FieldType::Bool: return false;
    case FieldType::Date: return QDateTime();
    case FieldType::OptionalDate: return QVariant();
  }
  return QVariant();
}

thread_local bool Record::readingRow_ = false;

Record::Record(const RecordSchema& schema) : schema_(&schema) {
  values_.reserve(schema.fields.size());
  // One value per schema field, in schema order, so the same index serves values_ and
  // schema_->fields.
  for (const FieldSpec& f : schema.fields)
    values_.push_back(f.makeDefault && !readingRow_ ? f.makeDefault() : emptyValue(f.type));
  lists_.resize(schema.lists.size());
}

Record::~Record() {
  if (store_) store_->forget(*schema_, oid_);
}

QVariant Record::value(int field) const {
  if (field < 0 || size_t(field) >= values_.size()) return QVariant();
  if (invalidated_) return emptyValue(schema_->fields[size_t(field)].type);
  return values_[size_t(field)];
}

bool Record::setValue(int field, const QVariant& value) {
  if (field < 0 || size_t(field) >= values_.size()) return false;
  if (invalidated_) {
    QLOG_ERROR("{}.{}: the record was deleted; the change is dropped", schema_->className,
               schema_->fields[size_t(field)].name);
    return false;
  }
  // The store is asked while the old value is still in place, and a refusal leaves the field
  // unchanged.
  if (store_ && !store_->recordWillChange(*this, field, value)) return false;
  values_[size_t(field)] = value;
  return true;
}

std::optional<QDateTime> Record::dateValue(int field) const {
  const QVariant v = value(field);
  // An invalid QDateTime, the empty value of a Date field, reads as no date just like a null.
  if (v.isNull() || !v.toDateTime().isValid()) return std::nullopt;
  return v.toDateTime();
}

void Record::setDate(int field, const std::optional<QDateTime>& date) {
  setValue(field, date ? QVariant(*date) : QVariant());
}

bool Record::appendToList(int list, const std::shared_ptr<Record>& item) {
  if (list < 0 || size_t(list) >= lists_.size() || !item) return false;
  if (invalidated_) {
    QLOG_ERROR("{}.{}: the record was deleted; the change is dropped", schema_->className,
               schema_->lists[size_t(list)].name);
    return false;
  }
  // For a stored record lists_ is not touched here; the store's answer is returned as it is.
  if (store_) return store_->listWillAppend(*this, list, item);
  lists_[size_t(list)].push_back(item);
  return true;
}

}  // namespace quillet
