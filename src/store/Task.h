#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "platform/store/Record.h"

namespace quillet {

// One checkable task of a task list. It has no link back to its list: the list's `tasks` holds it.
class Task : public Record {
 public:
  static const RecordSchema& schema();
  static QString primaryKey() { return QStringLiteral("id"); }

  Task();

  QString id() const { return stringValue(Id); }
  QString title() const { return stringValue(Title); }
  std::optional<QDateTime> creationDate() const { return dateValue(CreationDate); }
  std::optional<QDateTime> completionDate() const { return dateValue(CompletionDate); }
  bool isComplete() const { return boolValue(IsComplete); }
  void setId(const QString& v) { setValue(Id, v); }
  void setTitle(const QString& v) { setValue(Title, v); }
  void setCreationDate(const std::optional<QDateTime>& v) { setDate(CreationDate, v); }
  void setCompletionDate(const std::optional<QDateTime>& v) { setDate(CompletionDate, v); }
  void setIsComplete(bool v) { setValue(IsComplete, v); }

  // Tick and untick, each stored at once in the application's store; failures are logged.
  virtual void complete();
  virtual void incomplete();

 private:
  enum Field { Id, Title, CreationDate, CompletionDate, IsComplete };
  void storeCompletion(bool done, const char* operation);
};

// A new random UUID in its 36-character upper-case text form, the default of every record id.
QString newRecordID();

}  // namespace quillet
