// Quillet itself started as a process, drawing nowhere (the offscreen platform) and without a
// session bus: one instance per user, a store another program holds, a user without a home, and the
// answers to --help and --version.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include "context/ContextHarness.h"
#include "e2e/PrivateFolders.h"
#include "e2e/XvfbSession.h"
#include "platform/store/ObjectStore.h"
#include "store/Note.h"
#include "store/RecordStore.h"

namespace quillet {
namespace {

// The about window's line when it is made, at the first launch.
constexpr const char* kAboutWindowMade = "(windowDidLoad, SplashWindowController.cpp:";

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    test::makePrivateFolders(scratch_.path());
  }
  void TearDown() override {
    for (auto& app : apps_) {
      app->kill();
      app->waitForFinished(3000);
    }
    if (bus_) {
      bus_->kill();
      bus_->waitForFinished(3000);
    }
  }
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    test::usePrivateFolders(env, scratch_.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("DISPLAY");
    return env;
  }
  QProcess* start(const QProcessEnvironment& env, const QString& log) {
    auto app = std::make_unique<QProcess>();
    app->setProcessEnvironment(env);
    app->setStandardOutputFile(scratch_.filePath(log));
    app->setStandardErrorFile(scratch_.filePath(log));
    app->start(QStringLiteral(QUILLET_APP), {});
    app->waitForStarted();
    apps_.push_back(std::move(app));
    return apps_.back().get();
  }
  // The environment of starts on a session bus of the test's own, so that another test's first
  // instance cannot answer; none, with the reason in `why`, when no bus can be started.
  std::optional<QProcessEnvironment> environmentOnOwnBus(std::string* why) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
      *why = "dbus-daemon is not installed";
      return std::nullopt;
    }
    QString address;
    bus_ = test::startSessionBus(&address);
    if (!bus_) {
      *why = "no session bus of its own could be started";
      return std::nullopt;
    }
    QProcessEnvironment env = environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    return env;
  }
  QString log(const QString& name) const { return QString::fromUtf8(test::readFile(scratch_.filePath(name))); }
  QString storage() const { return scratch_.filePath("data/com.quilletapp.Quillet"); }
  // How often the stored welcome note is there, read from the file.
  int welcomeRecords() const {
    auto store = ObjectStore::openReadOnly(storage() + "/default.sqlite", RecordStore::schemas());
    if (!store) return -1;
    int found = 0;
    for (const auto& note : store->objects<Note>()) found += note->name() == QLatin1String("Welcome");
    return found;
  }

  QTemporaryDir scratch_;
  std::vector<std::unique_ptr<QProcess>> apps_;
  std::unique_ptr<QProcess> bus_;
};

// Without a bus the lock file keeps a second start away: it says so and ends before it has
// touched the store, so the first start's welcome note is stored once.
TEST_F(StartupTest, WithoutASessionBusASecondStartSaysQuilletRunsAndEnds) {
  const struct {
    const char* label;
    bool runtimeFolder;
  } rows[] = {{"lock in the runtime folder", true}, {"lock in the storage folder", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    QDir(storage()).removeRecursively();
    QDir(scratch_.filePath("config")).removeRecursively();
    QFile::remove(scratch_.filePath("runtime/com.quilletapp.Quillet.lock"));
    QProcessEnvironment env = environment();
    if (!row.runtimeFolder) env.remove("XDG_RUNTIME_DIR");
    QProcess* first = start(env, "first.log");
    ASSERT_TRUE(test::spinUntil([&] { return log("first.log").contains(kAboutWindowMade); }))
        << log("first.log").toStdString();
    QProcess* second = start(env, "second.log");
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_TRUE(log("second.log").contains("Quillet already runs")) << log("second.log").toStdString();
    EXPECT_FALSE(log("second.log").contains("starting; storage folder"));
    EXPECT_EQ(first->state(), QProcess::Running);
    // The welcome note comes after the splash window in the start-up steps: let the first finish them.
    EXPECT_TRUE(test::spinUntil([&] { return welcomeRecords() == 1; })) << log("first.log").toStdString();
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(welcomeRecords(), 1);
    EXPECT_EQ(QFileInfo::exists(scratch_.filePath("runtime/com.quilletapp.Quillet.lock")), row.runtimeFolder);
    EXPECT_EQ(QFileInfo::exists(storage() + "/com.quilletapp.Quillet.lock"), !row.runtimeFolder);
  }
}

// A second start only asks the first to come forward, which needs no screen: it builds nothing
// for one (given a display platform and no display, building it would end the process).
TEST_F(StartupTest, ASecondStartHandsOverBeforeItBuildsAnythingForTheScreen) {
  std::string why;
  auto own = environmentOnOwnBus(&why);
  if (!own) GTEST_SKIP() << why;
  QProcessEnvironment env = *own;
  QProcess* first = start(env, "first.log");
  ASSERT_TRUE(test::spinUntil([&] { return log("first.log").contains(kAboutWindowMade); }))
      << log("first.log").toStdString();
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess* second = start(env, "second.log");
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit) << log("second.log").toStdString();
  EXPECT_EQ(second->exitCode(), 0) << log("second.log").toStdString();
  EXPECT_TRUE(log("second.log").contains("handed over to it")) << log("second.log").toStdString();
  EXPECT_TRUE(test::spinUntil([&] { return log("first.log").contains("a second start handed over to this instance"); }))
      << log("first.log").toStdString();
  first->terminate();
  EXPECT_TRUE(first->waitForFinished(10000));
}

// --help and --version print their answer and end, before anything else: nothing starts, and a
// Quillet that runs is not asked to come forward.
TEST_F(StartupTest, HelpAndVersionAnswerAndEndWithoutStartingOrHandingOver) {
  std::string why;
  const auto env = environmentOnOwnBus(&why);
  if (!env) GTEST_SKIP() << why;
  const struct {
    const char* argument;
    const char* says;
  } rows[] = {{"--help", "Usage: quillet"},
              {"-h", "Usage: quillet"},
              {"--version", "Quillet " QUILLET_VERSION "\n"},
              {"-v", "Quillet " QUILLET_VERSION "\n"}};
  const auto ask = [&](const char* argument) {
    QProcess answer;
    QProcessEnvironment asking = *env;
    // Building anything for a screen would end the process: there is no display.
    asking.insert("QT_QPA_PLATFORM", "xcb");
    answer.setProcessEnvironment(asking);
    answer.start(QStringLiteral(QUILLET_APP), {QLatin1String(argument)});
    EXPECT_TRUE(answer.waitForFinished(10000)) << argument;
    EXPECT_EQ(answer.exitStatus(), QProcess::NormalExit) << argument;
    EXPECT_EQ(answer.exitCode(), 0) << argument;
    return std::pair{QString::fromUtf8(answer.readAllStandardOutput()),
                     QString::fromUtf8(answer.readAllStandardError())};
  };
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "while Quillet runs" : "without a Quillet running");
    QProcess* first = nullptr;
    if (running) {
      first = start(*env, "first.log");
      ASSERT_TRUE(test::spinUntil([&] { return log("first.log").contains(kAboutWindowMade); }))
          << log("first.log").toStdString();
    }
    for (const auto& row : rows) {
      const auto [out, err] = ask(row.argument);
      EXPECT_TRUE(out.contains(QString::fromUtf8(row.says))) << row.argument << ": " << out.toStdString();
      EXPECT_EQ(err, QString()) << row.argument << " neither starts nor hands over";
    }
    if (!running) {
      EXPECT_FALSE(QFileInfo::exists(storage())) << "nothing was started";
    }
    if (first) {
      EXPECT_FALSE(log("first.log").contains("a second start handed over")) << log("first.log").toStdString();
      first->terminate();
      EXPECT_TRUE(first->waitForFinished(10000));
    }
  }
}

// A store that another program holds is never set aside: the start says so and ends, the file
// as it was; once the other program lets go, the notes are all there.
TEST_F(StartupTest, AStoreHeldByAnotherProgramIsReportedAndLeftInPlace) {
  const QString path = storage() + "/default.sqlite";
  {
    auto store = RecordStore::open(path);
    ASSERT_TRUE(store);
    auto note = std::make_shared<Note>();
    ASSERT_TRUE(store->write([&] {
      note->setName(QStringLiteral("Welcome"));
      store->add(note);
    }));
  }
  // Read before the lock is taken: closing any descriptor of the file drops this process's locks.
  const QByteArray before = test::readFile(path);
  auto other = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
  other->exec("PRAGMA locking_mode = EXCLUSIVE");
  other->exec("BEGIN EXCLUSIVE");

  QProcess* app = start(environment(), "locked.log");
  ASSERT_TRUE(app->waitForFinished(30000)) << log("locked.log").toStdString();
  EXPECT_EQ(app->exitCode(), 1);
  EXPECT_TRUE(log("locked.log").contains("in use by another program")) << log("locked.log").toStdString();
  EXPECT_EQ(QDir(storage()).entryList({"*unusable*"}), QStringList());
  other.reset();
  EXPECT_EQ(test::readFile(path), before);
  EXPECT_EQ(welcomeRecords(), 1);
}

// A user that neither HOME nor the password database gives a home has nowhere to keep notes.
TEST_F(StartupTest, WithoutAnyHomeFolderQuilletRefusesToStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as a user without a password-database entry needs root";
  uid_t stranger = 54321;
  while (::getpwuid(stranger)) ++stranger;
  QProcessEnvironment env = environment();
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
    env.remove(name);
  auto app = std::make_unique<QProcess>();
  app->setProcessEnvironment(env);
  app->setChildProcessModifier([stranger] {
    if (::setgid(stranger) != 0 || ::setuid(stranger) != 0) ::_exit(99);
  });
  app->start(QStringLiteral(QUILLET_APP), {});
  ASSERT_TRUE(app->waitForFinished(10000));
  const QString output = QString::fromUtf8(app->readAllStandardError());
  EXPECT_EQ(app->exitCode(), 1) << output.toStdString();
  EXPECT_TRUE(output.contains("no home folder")) << output.toStdString();
}

}  // namespace
}  // namespace quillet
