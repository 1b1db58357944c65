#include "platform/desktop/DesktopExec.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/foundation/Shared.h"
#include "platform/workspace/Workspace.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(DesktopExecTest, ExecLinesBecomeWordsByTheDesktopEntryRules) {
  struct Case {
    const char* exec;
    QStringList words;  // program first; empty: refused
    const char* error = "";
  };
  const Case cases[] = {
      {"gedit", {"gedit"}},
      {"gedit %U", {"gedit"}},
      {"  xterm   -e  top ", {"xterm", "-e", "top"}},
      {"prog --file=%f", {"prog", "--file="}},
      {"prog %F %u %d %D %n %N %v %m", {"prog"}},
      {"prog 100%%", {"prog", "100%"}},
      {"prog %c", {"prog", "Editor"}},
      {"prog %k", {"prog", "/apps/ed.desktop"}},
      {"prog %i", {"prog", "--icon", "accessories-text-editor"}},
      {R"(prog "two words" "a \\"quote\\"")", {"prog", "two words", "a \"quote\""}},
      {R"(prog "\\$HOME" "back\\\\slash")", {"prog", "$HOME", "back\\slash"}},
      {R"("/opt/My App/run" x)", {"/opt/My App/run", "x"}},
      // \s is a space of the string, so it separates words like any other.
      {R"(prog a\sb)", {"prog", "a", "b"}},
      {R"(sh -c "echo hi; exit")", {"sh", "-c", "echo hi; exit"}},
      // Inside quotes a field code stays inside its one word.
      {R"(prog "%c")", {"prog", "Editor"}},
      {R"(prog "--name=%c" "%k")", {"prog", "--name=Editor", "/apps/ed.desktop"}},
      {R"(prog "50%%")", {"prog", "50%"}},
      {R"(prog "%f" "%U")", {"prog"}},
      // Refused, never guessed at: a shell would give these another meaning.
      {"", {}, "names no program"},
      {"%f", {}, "names no program"},
      {R"(prog "open)", {}, "unclosed quote"},
      {"prog a;rm -rf x", {}, "unquoted ;"},
      {"prog | cat", {}, "unquoted |"},
      {"prog $HOME", {}, "unquoted $"},
      {"prog `id`", {}, "unquoted `"},
      {"prog > out", {}, "unquoted >"},
      {R"(prog "$HOME")", {}, "unescaped $"},
      {"prog %z", {}, "unknown field code %z"},
      {"prog 100%", {}, "lone %"},
      {"prog x%i", {}, "%i inside a word"},
      {R"(prog "%i")", {}, "%i inside a word"},
      {R"(prog "%")", {}, "lone %"},
      {R"(prog "%z")", {}, "unknown field code %z"},
      {R"(prog \q)", {}, "unknown escape"},
      {R"(prog "\\q")", {}, "unknown escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec);
    const auto parsed = DesktopExec::parse(QString::fromUtf8(c.exec), QStringLiteral("Editor"),
                                           QStringLiteral("accessories-text-editor"), QStringLiteral("/apps/ed.desktop"));
    if (c.words.isEmpty()) {
      EXPECT_FALSE(parsed.command);
      EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.error))) << parsed.error.toStdString();
      continue;
    }
    ASSERT_TRUE(parsed.command) << parsed.error.toStdString();
    EXPECT_EQ(QStringList{parsed.command->program} + parsed.command->arguments, c.words);
  }
}

TEST(DesktopExecTest, TheProgramMustBeThere) {
  QTemporaryDir dir;
  const QString script = dir.filePath("run");
  test::writeFile(script, "#!/bin/sh\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString plain = dir.filePath("plain");
  test::writeFile(plain, "not executable");
  struct Case {
    QString exec;
    QString program;  // empty: refused
    const char* error = "";
    QString tryExec = {};
  };
  const Case cases[] = {
      {QStringLiteral("sh -c true"), QStringLiteral("/bin/sh")},
      {script + QStringLiteral(" %U"), script},
      {QStringLiteral("quillet-no-such-program-x %U"), {}, "quillet-no-such-program-x is not installed"},
      {dir.filePath("missing"), {}, "is not installed"},
      {plain, {}, "is not installed"},
      {QStringLiteral("bin/sh"), {}, "relative path"},
      {QString(), {}, "no Exec line"},
      {QStringLiteral("sh -c true"), {}, "TryExec program /nonexistent is not installed", QStringLiteral("/nonexistent")},
      {QStringLiteral("sh -c true"), {}, "TryExec program quillet-no-such-program-x", QStringLiteral("quillet-no-such-program-x")},
      {QStringLiteral("sh -c true"), QStringLiteral("/bin/sh"), "", QStringLiteral("sh")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec.toStdString());
    DesktopEntry entry;
    entry.exec = c.exec;
    entry.tryExec = c.tryExec;
    const auto parsed = DesktopExec::commandFor(entry);
    if (c.program.isEmpty()) {
      EXPECT_FALSE(parsed.command);
      EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.error))) << parsed.error.toStdString();
    } else {
      ASSERT_TRUE(parsed.command) << parsed.error.toStdString();
      // /bin/sh may be found as /usr/bin/sh on a merged /usr.
      EXPECT_TRUE(parsed.command->program.endsWith(c.program.section('/', -2))) << parsed.command->program.toStdString();
    }
  }
}

// A terminal program is started in the desktop's terminal, its words after -e.
TEST(DesktopExecTest, ATerminalProgramRunsInTheTerminal) {
  DesktopEntry entry;
  entry.exec = QStringLiteral("sh -c \"echo hi\"");
  entry.terminal = true;
  const auto parsed = DesktopExec::commandFor(entry);
  if (QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty()) {
    ASSERT_FALSE(parsed.command);
    EXPECT_TRUE(parsed.error.contains(QStringLiteral("no terminal is installed")));
    return;
  }
  ASSERT_TRUE(parsed.command) << parsed.error.toStdString();
  EXPECT_TRUE(parsed.command->program.endsWith(QStringLiteral("/x-terminal-emulator")));
  ASSERT_EQ(parsed.command->arguments.size(), 4);
  EXPECT_EQ(parsed.command->arguments[0], QStringLiteral("-e"));
  EXPECT_TRUE(parsed.command->arguments[1].endsWith(QStringLiteral("/sh")));
  EXPECT_EQ(parsed.command->arguments.mid(2), (QStringList{QStringLiteral("-c"), QStringLiteral("echo hi")}));
}

// The real workspace refuses a launch that cannot work, before anything is started.
TEST(DesktopExecTest, TheWorkspaceRefusesALaunchThatCannotWork) {
  QTemporaryDir apps;
  ApplicationRegistry registry({apps.path()});
  // Puts this registry in place of the shared one until the test ends, so the workspace looks up
  // the ids in the temporary folder and not among the applications of the machine.
  ScopedShared<ApplicationRegistry> shared(registry);
  const auto add = [&](const char* id, const char* exec) {
    test::writeFile(apps.filePath(QString::fromUtf8(id) + ".desktop"),
                    QByteArray("[Desktop Entry]\nType=Application\nName=X\n") + exec);
  };
  add("org.example.Broken", "Exec=prog \"open\n");
  add("org.example.Missing", "Exec=quillet-no-such-program-x %U\n");
  // The bare newline adds no Exec key, so the entry is found but has nothing to run.
  add("org.example.NoExec", "\n");
  struct Case {
    const char* id;
    const char* reason;
  };
  // No file is written for Vanished, which separates an unknown id from an entry whose program is
  // missing, as with Missing.
  const Case cases[] = {
      {"org.example.Broken", "unclosed quote"},
      {"org.example.Missing", "is not installed"},
      {"org.example.NoExec", "no Exec line"},
      {"org.example.Vanished", "not installed (no desktop file)"},
  };
  Workspace workspace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A new capture for each case keeps the log line of an earlier refusal from satisfying a later
    // check.
    test::LogCapture log;
    QString why;
    EXPECT_FALSE(workspace.launchApplication(QString::fromUtf8(c.id), &why));
    EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
    EXPECT_TRUE(log.contains("cannot launch " + std::string(c.id)));
  }
}

// A name that reads as shell words must reach the program as the one argument the Exec line gave
// it, in the folder Path= names, and nothing else may run.
TEST(DesktopExecTest, TheWorkspaceRunsTheWordsItChecked) {
  QTemporaryDir apps, work;
  ApplicationRegistry registry({apps.path()});
  ScopedShared<ApplicationRegistry> shared(registry);
  const QString log = work.filePath("argv.log");
  const QString argvlog = work.filePath("argvlog");
  test::writeFile(argvlog, QStringLiteral("#!/bin/sh\npwd > '%1.tmp'\nfor a; do printf '[%s]\\n' \"$a\" >> '%1.tmp'; done\n"
                                          "mv '%1.tmp' '%1'\n").arg(log).toUtf8());
  QFile::setPermissions(argvlog, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  test::writeFile(apps.filePath("org.example.Evil.desktop"),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Evil\" ; touch pwned ; \"\n"
                                 "Exec=%1 \"%c\" %U\nPath=%2\n").arg(argvlog, work.path()).toUtf8());
  Workspace workspace;
  QString why;
  ASSERT_TRUE(workspace.launchApplication(QStringLiteral("org.example.Evil"), &why)) << why.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(log); }, 5000));
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), (work.path() + "\n[Evil\" ; touch pwned ; \"]\n").toUtf8());
  EXPECT_FALSE(QFile::exists(work.filePath("pwned")));
  EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

}  // namespace
}  // namespace quillet
