#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/store/Record.h"
#include "store/Task.h"

namespace quillet {

// An ordered list of tasks: new tasks go to the end, deleted ones leave it.
class TaskList : public Record {
 public:
  // The names this list posts; the Tasks tab observes them.
  struct Notifications {
    static constexpr const char* TaskAdded = "TaskAdded";
    static constexpr const char* TaskRemoved = "TaskRemoved";
  };

  static const RecordSchema& schema();
  static QString primaryKey() { return QStringLiteral("id"); }

  TaskList();

  QString id() const { return stringValue(Id); }
  QString title() const { return stringValue(Title); }
  std::optional<QDateTime> creationDate() const { return dateValue(CreationDate); }
  std::vector<std::shared_ptr<Task>> tasks() const { return listValue<Task>(Tasks); }
  void setId(const QString& v) { setValue(Id, v); }
  void setTitle(const QString& v) { setValue(Title, v); }
  void setCreationDate(const std::optional<QDateTime>& v) { setDate(CreationDate, v); }
  // Puts a task at the end of `tasks`; in a stored list, inside a write transaction only.
  void appendTask(const std::shared_ptr<Task>& task) { appendToList(Tasks, task); }

  // Adds a task titled `title` plus a creation stamp at the end, stores both and posts
  // "TaskAdded" with the task; a failure is logged and nothing is posted.
  void addTask(const QString& title);
  // Deletes the task, which leaves every list, and posts "TaskRemoved"; failures as for addTask.
  void removeTask(const std::shared_ptr<Task>& task);

 private:
  enum Field { Id, Title, CreationDate };
  enum List { Tasks };
};

}  // namespace quillet
