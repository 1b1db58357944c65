// The Notes tab in a real window on a private X server, driven by the keyboard and the mouse as a
// person would: the welcome note of a first start, a note created with the keyboard and typed
// into, renamed by a double click, deleted through the popover; the files and the store follow.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "e2e/XvfbSession.h"
#include "platform/store/ObjectStore.h"
#include "platform/text/RTFD.h"
#include "store/CreationStamp.h"
#include "store/Note.h"
#include "store/RecordStore.h"

namespace quillet {
namespace {

class NotesDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    session_ = std::make_unique<test::XvfbSession>();
    if (!session_->isRunning()) GTEST_SKIP() << session_->skipReason().toStdString();
    for (const char* folder : {"home", "config", "data", "cache", "runtime"}) QDir(scratch_.path()).mkpath(folder);
    QFile::setPermissions(scratch_.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);
  }
  void TearDown() override {
    if (harness_) {
      harness_->kill();
      harness_->waitForFinished(3000);
    }
    harness_.reset();
    session_.reset();
  }

  // The harness on the session's display with folders of its own; its window and where its list is.
  bool startHarness() {
    QProcessEnvironment env = session_->environment();
    env.insert("HOME", scratch_.filePath("home"));
    env.insert("XDG_CONFIG_HOME", scratch_.filePath("config"));
    env.insert("XDG_DATA_HOME", scratch_.filePath("data"));
    env.insert("XDG_CACHE_HOME", scratch_.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", scratch_.filePath("runtime"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    harness_ = std::make_unique<QProcess>();
    harness_->setProcessEnvironment(env);
    harness_->setStandardErrorFile(scratch_.filePath("harness.log"));
    harness_->start(QStringLiteral(QUILLET_BROWSER_HARNESS), {QStringLiteral("--first-start")});
    if (!harness_->waitForStarted()) return false;
    QByteArray out;
    QRegularExpressionMatch m;
    const bool listed = test::spinUntil([&] {
      harness_->waitForReadyRead(50);
      out += harness_->readAllStandardOutput();
      m = QRegularExpression(QStringLiteral("notes-list (\\d+) (\\d+)")).match(QString::fromUtf8(out));
      return m.hasMatch();
    }, 20000);
    if (!listed) return false;
    list_ = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    window_ = session_->run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Quillet Browser Harness$"})
                  .split('\n')
                  .value(0);
    if (window_.isEmpty()) return false;
    return xdotool({"windowactivate", "--sync", window_});
  }
  bool xdotool(const QStringList& arguments) {
    int code = -1;
    session_->run("xdotool", arguments, &code);
    return code == 0;
  }
  // Moves the pointer onto the name in row `row` of the list.
  bool pointAtRow(int row) {
    const QPoint at = list_ + QPoint(20, row * 25 + 12);
    return xdotool({"mousemove", "--window", window_, QString::number(at.x()), QString::number(at.y())});
  }
  bool type(const QString& text) { return xdotool({"type", "--delay", "40", text}); }
  bool key(const QString& name) { return xdotool({"key", name}); }

  QString notesFolder() const { return scratch_.filePath("data/com.quilletapp.Quillet/Notes"); }
  QStringList files() const { return QDir(notesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }
  QStringList storedNames() const {
    auto store = ObjectStore::openReadOnly(scratch_.filePath("data/com.quilletapp.Quillet/default.sqlite"),
                                           RecordStore::schemas());
    QStringList names;
    if (store)
      for (const auto& note : store->objects<Note>()) names << note->name();
    names.sort();
    return names;
  }
  QString textOf(const QString& name) const {
    return RTFD::plainTextOfFile(notesFolder() + "/" + name + ".rtfd").trimmed();
  }
  template <class Done>
  static bool eventually(Done done) {
    return test::spinUntil(done, 10000);
  }

  std::unique_ptr<test::XvfbSession> session_;
  QTemporaryDir scratch_;
  std::unique_ptr<QProcess> harness_;
  QByteArray window_;
  QPoint list_;
};

TEST_F(NotesDesktopTest, ANoteIsCreatedTypedRenamedAndDeletedWithKeyboardAndMouse) {
  ASSERT_TRUE(startHarness()) << test::readFile(scratch_.filePath("harness.log")).toStdString();

  // A first start lists the welcome note.
  EXPECT_TRUE(eventually([&] { return storedNames() == QStringList{"Welcome"}; }));
  EXPECT_EQ(files(), QStringList{"Welcome.rtfd"});

  // Ctrl+N makes a note; it is selected and the editor takes what is typed.
  ASSERT_TRUE(key("ctrl+n"));
  QString created;
  ASSERT_TRUE(eventually([&] {
    for (const QString& name : storedNames())
      if (name.startsWith(QStringLiteral("New Note"))) created = name;
    return !created.isEmpty();
  }));
  QThread::msleep(600);  // the new note is selected 0.3 s after it was made
  ASSERT_TRUE(type(QStringLiteral("Buy milk")));
  EXPECT_TRUE(eventually([&] { return textOf(created) == QStringLiteral("Buy milk"); })) << textOf(created).toStdString();

  // A double click on its name (the first row) renames it; the file moves with it.
  ASSERT_TRUE(pointAtRow(0));
  ASSERT_TRUE(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
  QThread::msleep(300);
  ASSERT_TRUE(key("ctrl+a"));
  ASSERT_TRUE(type(QStringLiteral("Groceries")));
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(eventually([&] { return storedNames() == (QStringList{"Groceries", "Welcome"}); }));
  EXPECT_TRUE(eventually([&] { return files() == (QStringList{"Groceries.rtfd", "Welcome.rtfd"}); }));
  EXPECT_EQ(textOf(QStringLiteral("Groceries")), QStringLiteral("Buy milk"));

  // The delete key asks in the popover; Return answers yes.
  ASSERT_TRUE(pointAtRow(0));
  ASSERT_TRUE(xdotool({"click", "1"}));
  QThread::msleep(200);
  ASSERT_TRUE(key("Delete"));
  QThread::msleep(300);
  ASSERT_TRUE(key("Return"));
  EXPECT_TRUE(eventually([&] { return storedNames() == QStringList{"Welcome"}; }));
  EXPECT_EQ(files(), QStringList{"Welcome.rtfd"});
}

}  // namespace
}  // namespace quillet
