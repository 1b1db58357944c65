#include "store/TaskListManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/store/ObjectStore.h"
#include "store/CreationStamp.h"
#include "store/RecordStore.h"
#include "store/TasksSearchController.h"

namespace quillet {

const QStringList& TaskListManager::welcomeTips() {
  // The keys are this desktop's: the browser's New Task List and New Task commands, and the key
  // its tables delete with.
  static const QStringList tips{
      QStringLiteral("Create task lists with Shift+Ctrl+N or the + button."),
      QStringLiteral("Create tasks in the current list with Ctrl+N or the + button."),
      QStringLiteral("Complete a task with the mouse or spacebar."),
      QStringLiteral("Delete tasks or task lists with the Delete key or the - button."),
      QStringLiteral("Browse & edit your Quillets out of context by clicking Browser tab."),
  };
  return tips;
}

TaskListManager::TaskListManager() : TaskListManager(Collaborators{}) {}

// Each collaborator left null is replaced by the application's own. Opening the default store here
// can also trigger the listing of note files that a fresh store needs.
TaskListManager::TaskListManager(Collaborators c)
    : db_(c.store ? c.store : RecordStore::open()),
      defaults_(c.defaults ? c.defaults : &UserDefaults::standard()),
      center_(c.center ? c.center : &NotificationCenter::defaultCenter()) {
  if (!db_) QLOG_ERROR("the note store cannot be opened; task lists are unavailable");
  // Built in the body because searchController_ is declared before db_ and center_: in the
  // initializer list it would be made first, from members not yet set. It is made without a store
  // too, so searchController() and taskLists() can rely on it.
  searchController_ = std::make_unique<TasksSearchController>(db_, *center_);
}

TaskListManager::~TaskListManager() = default;

TaskListManager& TaskListManager::shared() {
  return Shared<TaskListManager>::get([] { return new TaskListManager; });
}

std::vector<std::shared_ptr<TaskList>> TaskListManager::taskLists() const {
  // An active search that finds nothing gives an empty vector, not all lists.
  if (searchController_->isSearching()) return searchController_->results();
  return db_ ? db_->objects<TaskList>() : std::vector<std::shared_ptr<TaskList>>();
}

QString TaskListManager::newTaskListNameSuffix() const {
  int count = 0;
  for (const auto& list : taskLists())
    if (list->title().contains(QLatin1String("New Task List"))) ++count;
  // One matching title gives "2", three give "4". Titles are tested with contains because a stamp
  // or number may follow the words.
  return count == 0 ? QString() : QString::number(count + 1);
}

QString TaskListManager::newTaskNameSuffix(const TaskList& list) const {
  int count = 0;
  for (const auto& task : list.tasks())
    if (task->title().contains(QLatin1String("New Task"))) ++count;
  // Counts within this one list, so numbering starts afresh in each: no match gives "", two give
  // "3".
  return count < 1 ? QString() : QString::number(count + 1);
}

std::shared_ptr<TaskList> TaskListManager::storeNewList(const QString& title, const char* operation) {
  auto list = std::make_shared<TaskList>();
  // The result of the write is not passed on: callers get the list either way. With no store the
  // body does not run, and title and date are not set here.
  RecordStore::write(db_.get(), operation, [&](ObjectStore& db) {
    list->setTitle(title);
    list->setCreationDate(QDateTime::currentDateTime());
    db.add(list);
  });
  return list;
}

void TaskListManager::createWelcomeTaskList() {
  const auto list = storeNewList(QLatin1String(kWelcomeTitle), "createWelcomeTaskList()");
  // The list is stored before its tips, as each addTask is a separate transaction that posts its
  // own "TaskAdded". "TaskListCreated" follows once the tips have been added. The welcome title
  // has no stamp, but addTask puts one after each tip.
  for (const QString& tip : welcomeTips()) list->addTask(tip);
  center_->post(QLatin1String(Notifications::TaskListCreated), list);
  defaults_->setBool(QLatin1String(DefaultsKeys::hasCreatedWelcomeTasks), true);
  defaults_->synchronize();
}

std::shared_ptr<TaskList> TaskListManager::createTaskList(const QString& name) {
  // The stamp is part of the stored title, so the title differs from the name passed in.
  const auto list = storeNewList(name + CreationStamp::now(), "createTaskList");
  list->addTask(QStringLiteral("New Task"));
  center_->post(QLatin1String(Notifications::TaskListCreated), list);
  return list;
}

bool TaskListManager::deleteTaskList(const QString& id) {
  if (!db_) return false;
  const auto list = db_->objectForPrimaryKey<TaskList>(id);
  if (!list) return false;
  const bool deleted = RecordStore::write(db_.get(), "deleteTaskList", [&](ObjectStore& db) {
    // tasks() returns a vector of its own, so removing records does not disturb the loop. The
    // tasks are removed explicitly, in the same transaction as their list, so a failure cannot
    // delete just some of them.
    for (const auto& task : list->tasks()) db.remove(task);
    db.remove(list);
  });
  if (!deleted) return false;
  // Observers receive a record that has already left the store.
  center_->post(QLatin1String(Notifications::TaskListDeleted), list);
  return true;
}

bool TaskListManager::storeTitle(const std::shared_ptr<Record>& record, const std::function<void()>& setTitle,
                                 const char* operation) {
  // The title is set inside the transaction, through a closure, since Record has no title setter
  // in common use here. Without a store the closure never runs and the title stays as it was.
  return RecordStore::write(db_.get(), operation, [&](ObjectStore& db) {
    setTitle();
    db.addOrUpdate(record);
  });
}

bool TaskListManager::renameTaskList(const std::shared_ptr<TaskList>& list, const QString& name) {
  QLOG_INFO("renameTaskList(_:to:)");
  if (!list) return false;
  // The stamp is appended to whatever is passed, so a name still carrying its old stamp would end
  // up with two.
  if (!storeTitle(list, [&] { list->setTitle(name + CreationStamp::now()); }, "renameTaskList(_:to:)")) return false;
  center_->post(QLatin1String(Notifications::TaskListRenamed), list);
  return true;
}

bool TaskListManager::changeTask(const std::shared_ptr<Task>& task, const QString& name) {
  if (!task) return false;
  if (!storeTitle(task, [&] { task->setTitle(name + CreationStamp::now()); }, "changeTask(_:to:)")) return false;
  center_->post(QLatin1String(Notifications::TaskRenamed), task);
  return true;
}

}  // namespace quillet
