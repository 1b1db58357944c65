/*
 * Checks which files a crash reporter leaves in its storage folder after crashes, normal ends and
 * forced ends. Those runs happen in a child process, since a real crash would take the test
 * program down with it; the child prints its report path and the test then looks at the folder
 * from outside. The last two tests use a reporter inside the test process instead.
 */
#include "platform/crash/CrashReporter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

struct ChildRun {
  QProcess::ExitStatus status = QProcess::NormalExit;
  // Stays -1 until a run fills it in. On Unix, QProcess puts the signal number here when the child
  // ended by a signal, so read it together with status.
  int code = -1;
  QString reportPath;
};

// Blocks until the child ends by itself, so it suits "segv", "abort" and "exit" but not "wait",
// which needs its stdin closed. The path is the child's one line of output, and trimming drops its
// newline.
ChildRun runChild(const QString& storage, const char* how) {
  QProcess child;
  child.start(QStringLiteral(QUILLET_CRASH_CHILD), {storage, QLatin1String(how)});
  EXPECT_TRUE(child.waitForFinished(60000)) << how;
  return {child.exitStatus(), child.exitCode(), QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed()};
}

// Returns bare file names, not paths. A folder that does not exist also gives an empty list, so an
// empty result does not show that the folder was created.
QStringList reportsIn(const QString& storage) {
  return QDir(storage + QStringLiteral("/CrashReports")).entryList({QStringLiteral("*.txt")}, QDir::Files);
}

TEST(CrashReporterTest, ACrashLeavesASymbolisedReportInTheStorageFolder) {
  struct Row {
    const char* how;
    int signal;
    const char* named;
  } rows[] = {{"segv", SIGSEGV, "SIGSEGV"}, {"abort", SIGABRT, "SIGABRT"}};
  for (const Row& row : rows) {
    QTemporaryDir storage;
    const ChildRun run = runChild(storage.path(), row.how);
    EXPECT_EQ(run.status, QProcess::CrashExit) << row.how;
    // The child must still die of the signal that started the crash: a reporter that wrote its
    // report and then exited normally would fail here and on the line before.
    EXPECT_EQ(run.code, row.signal) << row.how;
    // Exactly one report may exist, under the name the child announced before it crashed. This is
    // fatal on failure because the checks below read that file.
    ASSERT_EQ(reportsIn(storage.path()), QStringList{QFileInfo(run.reportPath).fileName()}) << row.how;
    EXPECT_EQ(QFileInfo(run.reportPath).absolutePath(), storage.path() + QStringLiteral("/CrashReports"));

    const std::string report = test::readFile(run.reportPath).toStdString();
    EXPECT_NE(report.find(std::string("crashed with ") + row.named), std::string::npos) << report;
    EXPECT_NE(report.find("Stack trace"), std::string::npos) << report;
    // Symbolised: the functions on the way to the fault are named, the deepest after its caller.
    const size_t middle = report.find("crashInTheMiddle");
    const size_t deepest = report.find("crashInTheDeepest");
    ASSERT_NE(middle, std::string::npos) << report;
    ASSERT_NE(deepest, std::string::npos) << report;
    EXPECT_LT(middle, deepest) << report;
    EXPECT_NE(report.find("CrashChild.cpp"), std::string::npos) << report;
  }
}

// Nothing is written while a run goes on, nor when it ends without a crash, however it ends.
TEST(CrashReporterTest, ARunWithoutACrashLeavesNoReport) {
  {
    QTemporaryDir storage;
    const ChildRun run = runChild(storage.path(), "exit");
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(run.reportPath.isEmpty());
    EXPECT_TRUE(reportsIn(storage.path()).isEmpty());
  }
  struct Row {
    const char* how;
    // Three ways to end a waiting child: SIGKILL, which no process can catch, SIGTERM, and end of
    // input on stdin, which ends its read loop so that main returns 0.
    void (QProcess::*end)();
  } rows[] = {{"killed", &QProcess::kill}, {"terminated", &QProcess::terminate}, {"closed", &QProcess::closeWriteChannel}};
  for (const Row& row : rows) {
    QTemporaryDir storage;
    QProcess running;
    running.start(QStringLiteral(QUILLET_CRASH_CHILD), {storage.path(), QStringLiteral("wait")});
    // The child prints its path only after start() has succeeded, so output here means the
    // reporter is already running when the folder is checked and the child is ended.
    ASSERT_TRUE(running.waitForReadyRead(30000)) << row.how;
    const QString reportPath = QString::fromLocal8Bit(running.readLine()).trimmed();
    EXPECT_FALSE(reportPath.isEmpty()) << row.how;
    EXPECT_FALSE(QFileInfo::exists(reportPath)) << row.how;
    EXPECT_TRUE(reportsIn(storage.path()).isEmpty()) << row.how;
    (running.*row.end)();
    ASSERT_TRUE(running.waitForFinished(30000)) << row.how;
    EXPECT_TRUE(reportsIn(storage.path()).isEmpty()) << row.how;
  }
}

TEST(CrashReporterTest, TheNextStartListsEarlierReportsAndSweepsEmptyLeftovers) {
  QTemporaryDir storage;
  const QString folder = storage.path() + QStringLiteral("/CrashReports");
  // The newer report is written first, yet the older one is expected first below, so the list has
  // to come out in date order.
  test::writeFile(folder + QStringLiteral("/2020-01-02-030405.txt"), "Quillet crashed with SIGSEGV\n");
  test::writeFile(folder + QStringLiteral("/2019-12-31-235959.txt"), "Quillet crashed with SIGABRT\n");
  test::writeFile(folder + QStringLiteral("/2021-05-05-050505.txt"), "");  // a crash that wrote nothing
  test::writeFile(folder + QStringLiteral("/notes.md"), "not a report");

  // A report that a crashing run is writing is locked while still empty: it must stay.
  const QString beingWritten = folder + QStringLiteral("/2022-06-06-060606.txt");
  test::writeFile(beingWritten, "");
  // An flock lock belongs to the open file description, not to the process. A lock held through
  // this descriptor therefore blocks the reporter's own attempt just as another process's would,
  // and it must last until the reporter has finished.
  const int writer = ::open(QFile::encodeName(beingWritten).constData(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

  {
    CrashReporter reporter(storage.path());
    ASSERT_TRUE(reporter.start());
    EXPECT_EQ(reporter.earlierReports(), QStringList({folder + QStringLiteral("/2019-12-31-235959.txt"),
                                                      folder + QStringLiteral("/2020-01-02-030405.txt")}));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/2021-05-05-050505.txt")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notes.md")));
    EXPECT_TRUE(QFileInfo::exists(beingWritten));
    EXPECT_EQ(QFileInfo(reporter.reportPath()).absolutePath(), folder);
    EXPECT_FALSE(QFileInfo::exists(reporter.reportPath()));  // nothing before a crash
    EXPECT_FALSE(CrashReporter(storage.path()).start());  // one reporter per process
    reporter.stop();
    EXPECT_FALSE(QFileInfo::exists(reporter.reportPath()));
  }
  ::close(writer);
  EXPECT_EQ(reportsIn(storage.path()).size(), 3);  // the two real reports and the one being written
}

TEST(CrashReporterTest, AStorageFolderThatCannotHoldReportsIsLoggedAndSurvived) {
  QTemporaryDir scratch;
  const QString blocked = scratch.path() + QStringLiteral("/storage");
  test::writeFile(blocked, "a file where the folder should be");
  // The capture has to exist before start(), which logs the failure. A regular file sits at the
  // storage path, so no folder can be made beneath it.
  test::LogCapture log;
  CrashReporter reporter(blocked);
  EXPECT_FALSE(reporter.start());
  EXPECT_FALSE(reporter.isRunning());
  EXPECT_TRUE(reporter.reportPath().isEmpty());
  EXPECT_TRUE(log.contains("cannot create the crash report folder"));
  // Stopping a reporter that never started must do no harm.
  reporter.stop();
}

}  // namespace
}  // namespace quillet
