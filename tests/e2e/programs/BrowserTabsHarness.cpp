// The browser's tabs in a window of their own, until the browser window exists: a search field
// over a tab bar, on the application's own store and defaults. Started like Quillet, it first
// makes the welcome task list when Quillet's start-up would.
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "browser/TasksViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "store/TaskListManager.h"
#include "store/TasksSearchController.h"

using namespace quillet;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  QApplication::setOrganizationDomain(QStringLiteral("quilletapp.com"));

  UserDefaults& defaults = UserDefaults::standard();
  if (!defaults.boolForKey(QLatin1String(TaskListManager::DefaultsKeys::hasCreatedWelcomeTasks)))
    TaskListManager::shared().createWelcomeTaskList();

  QWidget window;
  window.setWindowTitle(QStringLiteral("Quillet Browser Tabs"));
  auto* layout = new QVBoxLayout(&window);
  auto* search = new QLineEdit(&window);
  search->setPlaceholderText(QStringLiteral("Search"));
  search->setClearButtonEnabled(true);
  auto* tabs = new QTabWidget(&window);
  auto* tasks = new TasksViewController;
  tabs->addTab(tasks, tasks->windowTitle());
  layout->addWidget(search);
  layout->addWidget(tabs, 1);
  // The browser window routes the field to the search of the tab in front.
  tasks->setSearchField(search);
  QObject::connect(search, &QLineEdit::textChanged, [](const QString& text) {
    TaskListManager::shared().searchController().setSearchText(text);
  });
  window.resize(720, 425);
  window.show();
  QLOG_INFO("the browser tabs are shown");
  return QApplication::exec();
}
