/*
 * Describes how a task list is stored, and adds or deletes single tasks. Each change is a
 * transaction of its own on the application's store, and its notification goes to the default
 * center only once the commit succeeded, so observers are not told of a refused change.
 */
#include "store/TaskList.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/CreationStamp.h"
#include "store/RecordStore.h"

namespace quillet {

const RecordSchema& TaskList::schema() {
  // The fields follow the Field enum and the link follows the List enum; keep them in step.
  static const RecordSchema s{
      QStringLiteral("TaskList"),
      QStringLiteral("id"),
      {
          {QStringLiteral("id"), FieldType::String, false, [] { return QVariant(newRecordID()); }},
          {QStringLiteral("title"), FieldType::String, false, [] { return QVariant(QStringLiteral("New List")); }},
          {QStringLiteral("creationDate"), FieldType::OptionalDate, false, {}},
      },
      {{QStringLiteral("tasks"), &Task::schema}},
      {},
      [] { return std::make_shared<TaskList>(); },
  };
  return s;
}

TaskList::TaskList() : Record(schema()) {}

void TaskList::addTask(const QString& title) {
  const auto self = weak_from_this().lock();
  if (!self) {
    QLOG_ERROR("addTask: the list is not held by anyone");
    return;
  }
  // Created outside the transaction so that the same task can be posted after it.
  const auto task = std::make_shared<Task>();
  const bool ok = RecordStore::write("addTask", [&](ObjectStore& db) {
    task->setCreationDate(QDateTime::currentDateTime());
    task->setTitle(title + CreationStamp::now());
    // Appending has to happen inside the transaction, because this list may already be stored.
    appendTask(task);
    db.addOrUpdate(self);
  });
  if (ok) NotificationCenter::defaultCenter().post(QLatin1String(Notifications::TaskAdded), task);
}

void TaskList::removeTask(const std::shared_ptr<Task>& task) {
  // The notification carries no object, so observers have to read the remaining tasks themselves.
  if (RecordStore::write("removeTask", [&](ObjectStore& db) { db.remove(task); }))
    NotificationCenter::defaultCenter().post(QLatin1String(Notifications::TaskRemoved));
}

}  // namespace quillet
