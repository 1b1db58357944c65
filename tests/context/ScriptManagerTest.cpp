/*
 * Exercises a script manager and its installer against real folders on disk, then checks the files
 * left behind, the notifications posted and the text logged or printed. Each test but the last
 * builds its own harness, so files and installed applications do not carry over between tests. Log
 * captures and observers are set up before the call they watch, because they have to be in place
 * when it reports. The last test reads the shipped scripts themselves and has the shell check
 * their syntax.
 */
#include "context/ScriptManager.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "store/URLProvider.h"

namespace quillet {
namespace {

// Sorting makes comparisons independent of listing order, so expected lists must be written sorted
// too. The folder part is dropped, but duplicates stay: the same file name found in two folders
// would appear twice.
QStringList names(const QList<QUrl>& urls) {
  QStringList n;
  for (const QUrl& u : urls) n << QFileInfo(u.toLocalFile()).fileName();
  n.sort();
  return n;
}

struct ScriptHarness : test::ContextHarness {
  QString folder() const { return dir.filePath("scripts"); }
  QString bundled() const { return dir.filePath("bundled"); }
  // Tests call this before the scripts folder exists, so the write has to create missing parent
  // folders.
  void put(const QString& folderPath, const QString& name, const QByteArray& text = "echo\n") {
    test::writeFile(folderPath + "/" + name, text);
  }
};

TEST(ScriptManagerTest, ListsPlainShellScriptsAndTheUsableOnes) {
  ScriptHarness h;
  h.installApp("org.example.A");
  h.installApp("b.c");
  for (const char* name : {"org.example.A.sh", "b.c.sh", "org.example.Gone.sh", ".hidden.sh", ".sh", "Upper.SH",
                           "mixed.Sh", "notes.txt", "noextension", "b.c.sh~"}) {
    h.put(h.folder(), QString::fromLatin1(name));
  }
  // A directory with a matching suffix must not count as a script, and the listing must not
  // descend: the copy in sub would add a second org.example.A.sh and break the equality below.
  QDir().mkpath(h.folder() + "/folder.sh");
  QDir().mkpath(h.folder() + "/sub");
  h.put(h.folder() + "/sub", "org.example.A.sh");
  EXPECT_EQ(names(h.scripts.installedScriptsURLs()), (QStringList{"b.c.sh", "org.example.A.sh", "org.example.Gone.sh"}));
  // A script is usable when its name without .sh is the ID of an installed application, which
  // drops org.example.Gone.sh.
  EXPECT_EQ(names(h.scripts.useableScriptsURLs()), (QStringList{"b.c.sh", "org.example.A.sh"}));
  EXPECT_TRUE(h.scripts.hasUsableScript("org.example.A"));
  EXPECT_FALSE(h.scripts.hasUsableScript("org.example.Gone"));  // not installed
  EXPECT_FALSE(h.scripts.hasUsableScript("org.example.None"));  // installed nowhere, no script
  // The URL is built from the ID alone; no x.y.sh exists here.
  EXPECT_EQ(h.scripts.scriptURLFor("x.y"), QUrl::fromLocalFile(h.folder() + "/x.y.sh"));
}

TEST(ScriptManagerTest, AMissingFolderHasNoScripts) {
  ScriptHarness h;
  test::LogCapture log;
  EXPECT_TRUE(h.scripts.installedScriptsURLs().isEmpty());
  EXPECT_TRUE(log.contains("cannot list"));
}

TEST(ScriptManagerTest, CreatesAScriptThatPrintsTheIdAndKeepsAnExistingOne) {
  ScriptHarness h;
  test::RecordingObserver posted(h.center, {ScriptManager::Notifications::ScriptAdded});
  h.scripts.createScript("org.example.A");
  const QString path = h.folder() + "/org.example.A.sh";
  EXPECT_EQ(test::readFile(path), "echo \"org.example.A\"\n");
  QProcess sh;
  // Passing the path to sh means the file needs neither an executable bit nor an interpreter line.
  sh.start("/bin/sh", {path});
  ASSERT_TRUE(sh.waitForFinished());
  EXPECT_EQ(sh.readAllStandardOutput(), "org.example.A\n");

  test::writeFile(path, "edited\n");
  h.scripts.createScript("org.example.A");
  EXPECT_EQ(test::readFile(path), "edited\n");
  // One post per call, even though the second call left the file untouched.
  EXPECT_EQ(posted.names().size(), 2);

  // The ID becomes both a file name and quoted shell text, so separators, spaces, quotes and a
  // leading dot are refused without a post. Unchecked, "../evil" would land beside the scripts
  // folder as evil.sh.
  for (const char* bad : {"", "../evil", ".hidden", "a b", "a\"; rm -rf ~; \"", "a/b"}) {
    h.scripts.createScript(QString::fromLatin1(bad));
  }
  EXPECT_EQ(posted.names().size(), 2);
  EXPECT_EQ(names(h.scripts.installedScriptsURLs()), QStringList{"org.example.A.sh"});
  EXPECT_FALSE(QFileInfo::exists(h.dir.filePath("evil.sh")));
}

TEST(ScriptManagerTest, RemovingPostsEvenWhenNothingWasThere) {
  ScriptHarness h;
  test::RecordingObserver posted(h.center, {ScriptManager::Notifications::ScriptRemoved});
  h.put(h.folder(), "org.example.A.sh");
  h.scripts.removeScript("org.example.A");
  EXPECT_FALSE(QFileInfo::exists(h.folder() + "/org.example.A.sh"));
  // Capturing starts after the successful removal, so the message can come only from the second
  // one.
  testing::internal::CaptureStdout();
  h.scripts.removeScript("org.example.A");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("cannot remove the script"), std::string::npos);
  EXPECT_EQ(posted.names().size(), 2);
}

TEST(ScriptManagerTest, InstallationCopiesOnlyMissingScripts) {
  ScriptHarness h;
  for (const char* name : {"one.sh", "two.sh", "three.sh"}) h.put(h.bundled(), QString::fromLatin1(name), "shipped\n");
  auto& installer = h.scripts.installer();

  // First start: no folder.
  EXPECT_FALSE(installer.hasInstalledScripts());
  {
    test::LogCapture log;
    installer.installBundledScripts();
    EXPECT_TRUE(log.contains("Creating scripts folder"));
    EXPECT_TRUE(log.contains("installing 3 scripts to"));
    EXPECT_TRUE(log.contains("Installed file://"));
  }
  EXPECT_TRUE(installer.hasInstalledScripts());
  EXPECT_EQ(test::readFile(h.folder() + "/three.sh"), "shipped\n");
}

TEST(ScriptManagerTest, CountsDecideWhetherToInstall) {
  ScriptHarness h;
  for (const char* name : {"one.sh", "two.sh"}) h.put(h.bundled(), QString::fromLatin1(name), "shipped\n");
  auto& installer = h.scripts.installer();
  installer.installBundledScripts();

  // Deleting one shipped script and adding one's own keeps the counts equal: nothing comes back.
  QFile::remove(h.folder() + "/two.sh");
  h.put(h.folder(), "mine.sh");
  EXPECT_TRUE(installer.hasInstalledScripts());

  // One more of the user's own: installation runs, fails over the existing names, restores two.sh.
  h.put(h.folder(), "one.sh", "edited\n");
  h.put(h.folder(), "extra.sh");
  // The folder now holds one.sh, mine.sh and extra.sh, three against two shipped, so a surplus
  // also counts as not installed.
  EXPECT_FALSE(installer.hasInstalledScripts());
  test::LogCapture log;
  // The results are checked straight after posting, so the installation must finish within this
  // call.
  h.center.post(ScriptManager::Notifications::InstallIncludedScripts);
  EXPECT_TRUE(log.contains("already there"));
  EXPECT_EQ(test::readFile(h.folder() + "/one.sh"), "edited\n");
  EXPECT_EQ(test::readFile(h.folder() + "/two.sh"), "shipped\n");
}

TEST(ScriptManagerTest, ShippedScriptsAreNamedForTheirApplicationsAndParse) {
  const QString folder = URLProvider::bundledScriptsURL().toLocalFile();
  ScriptInstaller installer;
  const QStringList shipped = names(installer.scriptSourceURLsAtURL(QUrl::fromLocalFile(folder)));
  for (const char* expected : {"debian-xterm.sh", "org.gnome.Terminal.sh", "xfce4-terminal.sh", "mate-terminal.sh",
                               "lxterminal.sh", "org.gnome.Nautilus.sh", "org.gnome.gedit.sh", "pluma.sh",
                               "org.xfce.mousepad.sh", "vlc.sh", "org.gnome.Totem.sh", "org.gnome.Rhythmbox3.sh",
                               "audacious.sh", "org.kde.okular.sh"}) {
    EXPECT_TRUE(shipped.contains(QLatin1String(expected))) << expected;
  }
  for (const QString& name : shipped) {
    QProcess check;
    // With -n the shell parses a script without running it, so the applications need not be
    // present.
    check.start("/bin/sh", {"-n", folder + "/" + name});
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(check.exitCode(), 0) << name.toStdString() << check.readAllStandardError().toStdString();
  }
}

}  // namespace
}  // namespace quillet
