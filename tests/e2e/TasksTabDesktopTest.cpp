// The Tasks tab in a real window on a private X server: the welcome list of a first start, a
// task ticked with the space bar and a list deleted through its popover, all with the keyboard,
// then read back from the store on disk.
#include <QDir>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "e2e/XvfbSession.h"
#include "platform/store/ObjectStore.h"
#include "store/CreationStamp.h"
#include "store/RecordStore.h"
#include "store/Task.h"
#include "store/TaskList.h"
#include "store/TaskListManager.h"

namespace quillet {
namespace {

class TasksTabDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    session_ = std::make_unique<test::XvfbSession>();
    if (!session_->isRunning()) GTEST_SKIP() << session_->skipReason().toStdString();
  }
  void TearDown() override {
    if (harness_) {
      harness_->kill();
      harness_->waitForFinished(3000);
    }
    session_.reset();
  }

  void startHarness() {
    QProcessEnvironment env = session_->applicationEnvironment(scratch_.path());
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    harness_ = std::make_unique<QProcess>();
    harness_->setProcessEnvironment(env);
    harness_->setStandardOutputFile(scratch_.filePath("harness.log"));
    harness_->setStandardErrorFile(scratch_.filePath("harness.log"));
    harness_->start(QStringLiteral(QUILLET_BROWSER_HARNESS), {"--first-start", "--tasks"});
    harness_->waitForStarted();
  }
  QString log() const { return QString::fromUtf8(test::readFile(scratch_.filePath("harness.log"))); }
  void key(const char* name) {
    int code = -1;
    session_->run("xdotool", {"key", "--clearmodifiers", name}, &code);
    ASSERT_EQ(code, 0) << name;
    // Each key is handled before the next one is sent.
    QThread::msleep(150);
  }

  // The stored lists and tasks, read from the database file as another process sees it.
  struct Stored {
    QStringList lists;
    std::map<QString, bool> completion;  // shown task name -> isComplete
    bool isComplete(const QString& name) const {
      const auto it = completion.find(name);
      return it != completion.end() && it->second;
    }
  };
  std::optional<Stored> stored() const {
    auto store = ObjectStore::openReadOnly(scratch_.filePath("data/com.quilletapp.Quillet/default.sqlite"),
                                           RecordStore::schemas());
    if (!store) return std::nullopt;
    Stored out;
    for (const auto& list : store->objects<TaskList>()) out.lists << CreationStamp::visibleName(list->title());
    for (const auto& task : store->objects<Task>())
      out.completion[CreationStamp::visibleName(task->title())] = task->isComplete();
    return out;
  }

  std::unique_ptr<test::XvfbSession> session_;
  QTemporaryDir scratch_;
  std::unique_ptr<QProcess> harness_;
};

TEST_F(TasksTabDesktopTest, ATaskIsTickedWithSpaceAndAListDeletedThroughItsPopover) {
  startHarness();
  QByteArray window;
  ASSERT_TRUE(test::spinUntil([&] {
    window = session_->run("xdotool", {"search", "--onlyvisible", "--name", "^Quillet Browser Harness$"}).split('\n').value(0);
    return !window.isEmpty();
  })) << log().toStdString();
  int code = -1;
  session_->run("xdotool", {"windowactivate", "--sync", QString::fromLatin1(window)}, &code);
  ASSERT_EQ(code, 0);
  QThread::msleep(300);

  const QString firstTip = TaskListManager::welcomeTips().first();
  auto before = stored();
  ASSERT_TRUE(before) << log().toStdString();
  EXPECT_EQ(before->lists, QStringList{"Welcome!"}) << "the first start made the welcome list";
  ASSERT_EQ(before->completion.size(), 5u);
  EXPECT_FALSE(before->isComplete(firstTip));

  // The welcome list is selected on appearance with the keyboard in its table: over to its
  // tasks, where the first one is selected, and tick it.
  key("Right");
  key("space");
  EXPECT_TRUE(test::spinUntil([&] {
    const auto now = stored();
    return now && now->isComplete(firstTip);
  })) << log().toStdString();
  const auto ticked = stored();
  ASSERT_TRUE(ticked);
  for (const auto& [name, done] : ticked->completion) EXPECT_EQ(done, name == firstTip) << name.toStdString();

  // Back to the lists, ask to delete the welcome list and confirm with Return.
  key("Left");
  key("BackSpace");
  ASSERT_EQ(stored()->lists, QStringList{"Welcome!"}) << "nothing goes before the answer";
  key("Return");
  EXPECT_TRUE(test::spinUntil([&] {
    const auto now = stored();
    return now && now->lists.isEmpty() && now->completion.empty();
  })) << log().toStdString();
  EXPECT_EQ(harness_->state(), QProcess::Running) << log().toStdString();
}

}  // namespace
}  // namespace quillet
