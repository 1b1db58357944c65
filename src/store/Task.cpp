/*
 * Describes how a task is stored and saves its completion state. Ticking and unticking share
 * storeCompletion, which changes the record and stores it within one transaction on the
 * application's store.
 */
#include "store/Task.h"

#include <QUuid>

#include "platform/log/Logger.h"
#include "store/RecordStore.h"

namespace quillet {

QString newRecordID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

const RecordSchema& Task::schema() {
  // The fields stand in the order of the Field enum that the accessors use, so change both
  // together. The factory only runs later: the Task constructor itself needs this finished schema.
  static const RecordSchema s{
      QStringLiteral("Task"),
      QStringLiteral("id"),
      {
          {QStringLiteral("id"), FieldType::String, false, [] { return QVariant(newRecordID()); }},
          {QStringLiteral("title"), FieldType::String, false, [] { return QVariant(QStringLiteral("New Task")); }},
          {QStringLiteral("creationDate"), FieldType::OptionalDate, false, {}},
          {QStringLiteral("completionDate"), FieldType::OptionalDate, false, {}},
          {QStringLiteral("isComplete"), FieldType::Bool, false, {}},
      },
      {},
      {},
      [] { return std::make_shared<Task>(); },
  };
  return s;
}

Task::Task() : Record(schema()) {}

void Task::complete() { storeCompletion(true, "complete()"); }
void Task::incomplete() { storeCompletion(false, "incomplete()"); }

void Task::storeCompletion(bool done, const char* operation) {
  // Storing needs a shared pointer to this task, so one not owned by a shared_ptr is logged and
  // left unchanged.
  const auto self = weak_from_this().lock();
  if (!self) {
    QLOG_ERROR("{}: the task is not held by anyone", operation);
    return;
  }
  RecordStore::write(operation, [&](ObjectStore& db) {
    // Date and flag change together: unticking clears the date, and ticking a completed task again
    // replaces its date with the current time.
    setCompletionDate(done ? std::optional<QDateTime>(QDateTime::currentDateTime()) : std::nullopt);
    setIsComplete(done);
    db.addOrUpdate(self);
  });
}

}  // namespace quillet
