#include "store/TaskList.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/CreationStamp.h"
#include "store/RecordStore.h"

namespace quillet {

const RecordSchema& TaskList::schema() {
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
  const auto db = RecordStore::open();
  const auto self = weak_from_this().lock();
  if (!db || !self) {
    QLOG_ERROR("addTask: {}", db ? "the list is not held by anyone" : "the store cannot be opened");
    return;
  }
  const auto task = std::make_shared<Task>();
  QString error;
  const bool ok = db->write(
      [&] {
        task->setCreationDate(QDateTime::currentDateTime());
        task->setTitle(title + CreationStamp::now());
        appendTask(task);
        db->addOrUpdate(self);
      },
      &error);
  if (!ok) {
    QLOG_ERROR("addTask: {}", error);
    return;
  }
  NotificationCenter::defaultCenter().post(QLatin1String(Notifications::TaskAdded), task);
}

void TaskList::removeTask(const std::shared_ptr<Task>& task) {
  const auto db = RecordStore::open();
  if (!db) {
    QLOG_ERROR("removeTask: the store cannot be opened");
    return;
  }
  QString error;
  if (!db->write([&] { db->remove(task); }, &error)) {
    QLOG_ERROR("removeTask: {}", error);
    return;
  }
  NotificationCenter::defaultCenter().post(QLatin1String(Notifications::TaskRemoved));
}

}  // namespace quillet
