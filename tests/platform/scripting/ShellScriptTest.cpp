/*
 * Exercises reading, saving and syntax-checking shell scripts against real files in a temporary
 * directory. Reading and saving are tested as a pair of gates: text that passes comes through byte
 * for byte, and a refusal gives a reason and leaves the disk as it was. The syntax check is run
 * with a real /bin/sh and must report a line and message without executing the script.
 */
#include "platform/scripting/ShellScript.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(ShellScriptTest, ReadsUTF8TextAndRefusesWhatItCouldNotGiveBack) {
  QTemporaryDir dir;
  const QString good = dir.filePath("good.sh");
  test::writeFile(good, "echo \"caf\xc3\xa9\"\n");
  QString error;
  const auto script = ShellScript::fromFile(good, &error);
  ASSERT_TRUE(script);
  EXPECT_EQ(script->source(), QStringLiteral("echo \"café\"\n"));
  EXPECT_EQ(script->path(), good);

  QDir(dir.path()).mkdir("folder.sh");
  // The limit is inclusive: a file of exactly kMaxFileSize bytes is read, while the "huge.sh" case
  // below, one byte longer, is refused.
  test::writeFile(dir.filePath("limit.sh"), QByteArray(ShellScript::kMaxFileSize, '#'));
  EXPECT_TRUE(ShellScript::fromFile(dir.filePath("limit.sh"), &error));
  // The "nul.sh" bytes are given with their length, 9, because a QByteArray made from a bare
  // literal would stop at the NUL after "echo a" and hold valid text.
  struct Case {
    const char* name;
    QByteArray bytes;  // none: nothing is written
    const char* reason;
  } cases[] = {
      {"latin1.sh", "echo \"caf\xe9\"\n", "not UTF-8 text"},
      {"nul.sh", QByteArray("echo a\0b\n", 9), "not UTF-8 text"},
      {"huge.sh", QByteArray(ShellScript::kMaxFileSize + 1, '#'), "larger than 1 MiB"},
      {"gone.sh", {}, "no longer exists"},
      {"folder.sh", {}, "not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    // A null array means no write: "gone.sh" stays absent and "folder.sh" remains the directory
    // made above.
    if (!c.bytes.isNull()) test::writeFile(path, c.bytes);
    // Cleared so that the reason left by the previous case cannot satisfy this one.
    error.clear();
    EXPECT_FALSE(ShellScript::fromFile(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
  }
}

TEST(ShellScriptTest, SavesOnlyOverAWritableFileAndKeepsItsModeAndLinks) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.sh");
  test::writeFile(path, "old\n");
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QString error;
  ASSERT_TRUE(ShellScript::save(path, QStringLiteral("echo \"é\"\n"), &error)) << error.toStdString();
  EXPECT_EQ(test::readFile(path), "echo \"\xc3\xa9\"\n");
  EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ExeOwner);

  const QString link = dir.filePath("link.sh");
  ASSERT_TRUE(QFile::link(path, link));
  // The text must land in the link's target. Replacing the file at this path by a rename would
  // turn the link into a separate file and leave a.sh with its old text.
  ASSERT_TRUE(ShellScript::save(link, QStringLiteral("through the link\n"), &error));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(test::readFile(path), "through the link\n");

  const QString readOnly = dir.filePath("ro.sh");
  test::writeFile(readOnly, "kept\n");
  QFile::setPermissions(readOnly, QFile::ReadOwner);
  struct Case {
    QString path;
    QString text;
    const char* reason;
  } cases[] = {
      {readOnly, QStringLiteral("new\n"), "read-only"},
      {dir.filePath("gone.sh"), QStringLiteral("new\n"), "no longer exists"},
      {path, QString(ShellScript::kMaxFileSize + 1, QLatin1Char('#')), "larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    error.clear();
    EXPECT_FALSE(ShellScript::save(c.path, c.text, &error));
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
  }
  // A refused save must not truncate, create or partly write anything, so all three targets are
  // looked at again.
  EXPECT_EQ(test::readFile(readOnly), "kept\n");
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone.sh")));
  EXPECT_EQ(test::readFile(path), "through the link\n");
}

TEST(ShellScriptTest, TheSyntaxCheckNamesTheLineAndRunsNothing) {
  QTemporaryDir dir;
  const QString marker = dir.filePath("ran");
  struct Case {
    QString source;
    bool ok;
    int line;
    const char* message;
  } cases[] = {
      {QStringLiteral("touch '%1'\necho \"$QUILLET_APP_ID\"\n").arg(marker), true, 0, ""},
      {QStringLiteral("echo a\necho b\nfi\n"), false, 3, "\"fi\" unexpected"},
      {QStringLiteral("if true; then\n  echo x\n"), false, 3, "end of file unexpected"},
      {QStringLiteral("echo \"open\n"), false, 2, "Unterminated quoted string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    const SyntaxCheck check = ShellScript::check(QStringLiteral("/bin/sh"), c.source, QStringLiteral("org.example.A.sh"));
    EXPECT_EQ(check.ok, c.ok);
    EXPECT_EQ(check.line, c.line);
    EXPECT_TRUE(check.message.contains(QLatin1String(c.message))) << check.message.toStdString();
    EXPECT_FALSE(check.message.contains(QLatin1String("/tmp"))) << "the temporary copy's path is left out";
  }
  // The first script is valid and would have created this file had it been executed rather than
  // only parsed.
  EXPECT_FALSE(QFileInfo::exists(marker));

  const SyntaxCheck missing = ShellScript::check(dir.filePath("no-shell"), QStringLiteral("echo\n"), {});
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.message.contains(QLatin1String("cannot run"))) << missing.message.toStdString();
}

}  // namespace
}  // namespace quillet
