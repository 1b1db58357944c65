#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace quillet {

// Which records of one class to fetch: equality conditions joined by "and", and an order.
// Values are always bound as parameters; field names are checked against the class's schema.
class Query {
 public:
  struct Condition {
    QString field;
    QVariant value;
    QString otherField;  // set: compared with this field instead of `value`
  };
  struct Ordering {
    QString field;
    bool ascending = true;
  };

  Query& where(const QString& field, const QVariant& value) {
    conditions_.push_back({field, value, {}});
    return *this;
  }
  // The records whose two fields hold the same value, compared as `field` compares.
  Query& whereSame(const QString& field, const QString& otherField) {
    conditions_.push_back({field, {}, otherField});
    return *this;
  }
  // Without an ordering, records come in the store's own order: the order they were added.
  Query& orderBy(const QString& field, bool ascending = true) {
    orderings_.push_back({field, ascending});
    return *this;
  }
  Query& limit(int count) {
    limit_ = count;
    return *this;
  }

  const std::vector<Condition>& conditions() const { return conditions_; }
  const std::vector<Ordering>& orderings() const { return orderings_; }
  int limitCount() const { return limit_; }

 private:
  std::vector<Condition> conditions_;
  std::vector<Ordering> orderings_;
  int limit_ = -1;
};

}  // namespace quillet
