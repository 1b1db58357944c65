#include "platform/scripting/ProcessScriptRunner.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

#include "context/AppleScriptOperation.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

QString script(const char* name) { return test::fixturePath(QStringLiteral("scripts/") + QLatin1String(name)); }

// What a document id becomes after a run: the runner's output through the operation's rules.
std::optional<QString> documentID(const ScriptOutput& out) {
  return AppleScriptOperation::documentIDFromOutput(out.standardOutput);
}

TEST(ProcessScriptRunnerTest, CollectsBothStreams) {
  struct Case {
    const char* script;
    QByteArray out;
    QByteArray err;
    std::optional<QString> docID;
  };
  // The raw output keeps its final newline, while the document id drops it. Text on standard error
  // has no influence on the id. Bytes that are not valid UTF-8 are still collected unchanged and
  // rejected only when they are turned into an id.
  const std::vector<Case> cases = {
      {"path-newline.sh", "/home/ann/list.txt\n", "", QStringLiteral("/home/ann/list.txt")},
      {"nothing.sh", "", "", QString()},
      {"stderr-only.sh", "", "no such document\n", QString()},
      {"both.sh", "/home/ann/both.txt\n", "a warning\n", QStringLiteral("/home/ann/both.txt")},
      {"not-utf8.sh", "\xff\xfe/bad\n", "", std::nullopt},
  };
  ProcessScriptRunner runner;
  for (const Case& c : cases) {
    const ScriptOutput out = runner.run(script(c.script), {});
    EXPECT_EQ(out.standardOutput, c.out) << c.script;
    EXPECT_EQ(out.standardError, c.err) << c.script;
    EXPECT_FALSE(out.timedOut) << c.script;
    EXPECT_EQ(documentID(out), c.docID) << c.script;
  }
}

TEST(ProcessScriptRunnerTest, AMegabyteOnStandardErrorDoesNotStallTheRun) {
  // A pipe holds far less than a megabyte. If the runner did not empty standard error while the
  // script runs, the script would block in its write and never get to print the path.
  const ScriptOutput out = ProcessScriptRunner().run(script("megabyte-stderr.sh"), {});
  EXPECT_EQ(out.standardError.size(), 1000000);
  EXPECT_EQ(out.standardOutput, "/home/ann/list.txt\n");
}

TEST(ProcessScriptRunnerTest, TellsTheScriptAboutTheWindow) {
  // The window number reaches the script in decimal: 0x1a00007 is 27262983. The title has spaces,
  // parentheses and a tilde, which must arrive without the shell interpreting them.
  const RunningApplication app{QStringLiteral("org.gnome.gedit"), 4242, 0x1a00007,
                               QStringLiteral("notes.txt (~/Documents) - gedit")};
  const ScriptOutput out = ProcessScriptRunner().run(script("environment.sh"), app);
  EXPECT_EQ(out.standardOutput, "org.gnome.gedit|4242|27262983|notes.txt (~/Documents) - gedit\n");
}

TEST(ProcessScriptRunnerTest, InheritsTheEnvironment) {
  QTemporaryDir dir;
  // Prints without a newline, so the output can be compared with the home directory as it is.
  test::writeFile(dir.filePath("home.sh"), "printf '%s' \"$HOME\"\n");
  EXPECT_EQ(ProcessScriptRunner().run(dir.filePath("home.sh"), {}).standardOutput, test::homeDir().toUtf8());
}

// True when the process has no entry under /proc or is a zombie. If the entry can be opened but
// not understood, the answer is false, so callers ask again instead of taking it as gone.
bool isGone(qint64 pid) {
  // A killed child may linger as a zombie of whoever adopted it; it no longer runs either way.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  // The process name stands in parentheses and may contain some itself, so the last one marks its
  // end. The state letter follows after a space: in "4242 (sh) Z 1" the parenthesis is at 8 and
  // the Z at 10.
  const int close = int(line.lastIndexOf(')'));
  return close >= 0 && line.mid(close + 2, 1) == "Z";
}

TEST(ProcessScriptRunnerTest, ARunPastTheLimitIsKilledWithItsWholeGroup) {
  QTemporaryDir dir;
  const QString pidFile = dir.filePath("child.pid");
  // The script inherits this variable and writes the id of its background child to the file. It is
  // removed after the run so that later tests do not inherit it.
  qputenv("CHILD_PID_FILE", pidFile.toUtf8());
  const ScriptOutput out = ProcessScriptRunner(QStringLiteral("/bin/sh"), 300).run(script("sleeps-with-child.sh"), {});
  qunsetenv("CHILD_PID_FILE");
  EXPECT_TRUE(out.timedOut);
  EXPECT_TRUE(out.standardOutput.isEmpty());
  EXPECT_TRUE(out.standardError.contains("was stopped"));
  // A missing or unreadable number becomes 0, and the assertion below stops the test then, since a
  // check on process 0 would say nothing.
  const qint64 child = test::readFile(pidFile).trimmed().toLongLong();
  ASSERT_GT(child, 0);
  // A killed process can take a moment to vanish, so this polls for about a second at most, 100
  // times 10 ms.
  for (int i = 0; i < 100 && !isGone(child); ++i) QThread::msleep(10);
  EXPECT_TRUE(isGone(child)) << "the background child " << child << " survived";
}

// The process id a script wrote into its pid file.
qint64 writtenPid(const QString& pidFile) { return test::readFile(pidFile).trimmed().toLongLong(); }

// Looks once more after the wait, so a process that ends during the last pause still counts as
// gone.
bool goneSoon(qint64 pid) {
  for (int i = 0; i < 100 && !isGone(pid); ++i) QThread::msleep(10);
  return isGone(pid);
}

// The reapers a run can have: the helper program, a fork of this process where there is none,
// and that fork again where the named helper cannot be started.
std::vector<QString> reapers() {
  return {ProcessScriptRunner::installedReaper(), QString(), QStringLiteral("/nonexistent/quillet-reaper")};
}

// Whatever a script starts ends with it: children in its group, children that made a session of
// their own, and orphans that were handed back before the script ended; also at the time limit.
// Other children of this process are left alone. So with every reaper.
TEST(ProcessScriptRunnerTest, NothingTheScriptStartedOutlivesIt) {
  QProcess neighbour;
  neighbour.start("sleep", {"30"});
  ASSERT_TRUE(neighbour.waitForStarted());
  struct Case {
    const char* name;
    QByteArray text;
    int limitMs;
  };
  const std::vector<Case> cases = {
      {"background", "sleep 300 &\necho $! > \"$PID_FILE\"\n", 5000},
      {"own session", "setsid sleep 300 &\necho $! > \"$PID_FILE\"\n", 5000},
      {"orphaned at once", "( setsid sleep 300 & echo $! > \"$PID_FILE\" )\n", 5000},
      {"a session's child",
       "setsid sh -c 'sleep 300 & echo $! > \"$PID_FILE\"; wait' &\n"
       "while [ ! -s \"$PID_FILE\" ]; do sleep 0.01; done\n",
       5000},
      {"past the limit", "setsid sleep 300 &\necho $! > \"$PID_FILE\"\nsleep 30\n", 300},
  };
  for (const QString& reaper : reapers()) {
    for (const Case& c : cases) {
      const std::string name = c.name + std::string(" under ") + (reaper.isEmpty() ? "a fork" : reaper.toStdString());
      QTemporaryDir dir;
      const QString pidFile = dir.filePath("child.pid");
      test::writeFile(dir.filePath("script.sh"), c.text);
      qputenv("PID_FILE", pidFile.toUtf8());
      const ScriptOutput out =
          ProcessScriptRunner(QStringLiteral("/bin/sh"), c.limitMs, reaper).run(dir.filePath("script.sh"), {});
      qunsetenv("PID_FILE");
      EXPECT_EQ(out.timedOut, c.limitMs < 1000) << name;
      const qint64 child = writtenPid(pidFile);
      ASSERT_GT(child, 0) << name;
      EXPECT_TRUE(goneSoon(child)) << name << ": " << child << " survived";
      if (!isGone(child)) ::kill(pid_t(child), SIGKILL);
    }
  }
  EXPECT_EQ(neighbour.state(), QProcess::Running);
  neighbour.kill();
  neighbour.waitForFinished();
}

TEST(ProcessScriptRunnerTest, AStopRequestEndsTheRunAtOnceWithEverythingItStarted) {
  QTemporaryDir dir;
  const QString pidFile = dir.filePath("child.pid");
  qputenv("CHILD_PID_FILE", pidFile.toUtf8());
  // Stop once the background child has been started; the time limit is far away.
  const ScriptOutput out = ProcessScriptRunner(QStringLiteral("/bin/sh"), 60000)
                               .run(script("sleeps-with-child.sh"), {}, [&] { return writtenPid(pidFile) > 0; });
  qunsetenv("CHILD_PID_FILE");
  // A stop is reported differently from the time limit: it has its own flag, and standard error
  // stays empty, whereas a run past its limit gets a message there.
  EXPECT_TRUE(out.stopped);
  EXPECT_FALSE(out.timedOut);
  EXPECT_TRUE(out.standardOutput.isEmpty());
  EXPECT_TRUE(out.standardError.isEmpty());
  const qint64 child = writtenPid(pidFile);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(goneSoon(child)) << "the background child " << child << " survived";
}

TEST(ProcessScriptRunnerTest, AMissingRunnerReportsAnErrorAndNoOutput) {
  for (const QString& reaper : reapers()) {
    const ScriptOutput out =
        ProcessScriptRunner(QStringLiteral("/nonexistent/sh"), ProcessScriptRunner::kDefaultTimeLimitMs, reaper)
            .run(script("nothing.sh"), {});
    EXPECT_TRUE(out.standardOutput.isEmpty()) << reaper.toStdString();
    EXPECT_EQ(out.standardError, "cannot run /nonexistent/sh: No such file or directory") << reaper.toStdString();
  }
}

// A run costs the script's own runner and the small helper: the script's parent is the helper
// program, not a copy of this (large) process.
TEST(ProcessScriptRunnerTest, TheScriptsParentIsTheSmallReaper) {
  const QString reaper = ProcessScriptRunner::installedReaper();
  if (reaper.isEmpty()) GTEST_SKIP() << "no quillet-reaper was built beside the tests";
  QTemporaryDir dir;
  test::writeFile(dir.filePath("parent.sh"), "readlink /proc/$PPID/exe\n");
  const ScriptOutput out = ProcessScriptRunner().run(dir.filePath("parent.sh"), {});
  EXPECT_EQ(out.standardOutput.trimmed(), QFile::encodeName(reaper)) << out.standardError.toStdString();
}

TEST(ProcessScriptRunnerTest, TheRunnerIsASetting) {
  QTemporaryDir dir;
  UserDefaults defaults(QStringLiteral("runner-test"), dir.path());
  // The settings live in the temporary directory and start out empty, which gives the default. A
  // bare name such as "dash" leads back to that default too, not to the value set before it.
  EXPECT_EQ(ProcessScriptRunner::runnerFromDefaults(defaults), "/bin/sh");
  defaults.setString(ProcessScriptRunner::kRunnerDefaultsKey, QStringLiteral("/bin/dash"));
  EXPECT_EQ(ProcessScriptRunner::runnerFromDefaults(defaults), "/bin/dash");
  defaults.setString(ProcessScriptRunner::kRunnerDefaultsKey, QStringLiteral("dash"));  // not a path: ignored
  EXPECT_EQ(ProcessScriptRunner::runnerFromDefaults(defaults), "/bin/sh");
}

}  // namespace
}  // namespace quillet
