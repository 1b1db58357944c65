#include "platform/desktop/ApplicationRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

class ApplicationRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user_.isValid() && system_.isValid());
    add(user_, "org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nIcon=accessories-text-editor\n"
        "Exec=/usr/bin/example-editor %U\nStartupWMClass=ExampleEditor\n[Desktop Action new]\nName=Other\n");
    add(system_, "org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Shadowed\n");
    add(system_, "kde/konsole.desktop", "[Desktop Entry]\nType=Application\nName=Konsole\nExec=env A=1 konsole\n");
    add(system_, "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    add(system_, "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\n");
    add(system_, "groupless.desktop", "Type=Application\nName=No Group\n");
  }
  static void add(QTemporaryDir& dir, const char* relative, const char* text) {
    test::writeFile(dir.filePath(QString::fromLatin1(relative)), text);
  }
  ApplicationRegistry registry() { return ApplicationRegistry({user_.path(), system_.path()}); }

  QTemporaryDir user_, system_;
};

TEST_F(ApplicationRegistryTest, LooksUpByIdWithTheFirstFolderWinning) {
  const auto reg = registry();
  const auto editor = reg.entry("org.example.Editor");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->name, "Editor");  // unlocalised, and the user's folder shadows the system's
  EXPECT_EQ(editor->icon, "accessories-text-editor");
  EXPECT_EQ(editor->executable, "example-editor");
  EXPECT_EQ(editor->path, user_.filePath("org.example.Editor.desktop"));
  EXPECT_EQ(reg.entry("kde-konsole")->name, "Konsole");  // sub-folders join with "-"
}

// A window class is anybody's text: one with many dashes must not make the lookup try every
// way of turning its dashes into sub-folders.
TEST_F(ApplicationRegistryTest, AnIdWithManyDashesIsLookedUpThroughTheFoldersThatExist) {
  QStringList parts;
  for (int i = 0; i <= 40; ++i) parts << QStringLiteral("p%1").arg(i);
  const QString manyDashes = parts.join(QLatin1Char('-'));
  // Found in folders that split it in two places, and in the plain file name.
  add(system_, "p0-p1/p2/p3-p4-p5-p6-p7-p8-p9-p10-p11-p12-p13-p14-p15-p16-p17-p18-p19-p20-p21-p22-p23-p24-p25-p26-"
               "p27-p28-p29-p30-p31-p32-p33-p34-p35-p36-p37-p38-p39-p40.desktop",
      "[Desktop Entry]\nType=Application\nName=Deep\n");
  add(system_, "p0-p1-p2.desktop", "[Desktop Entry]\nType=Application\nName=Flat\n");
  const auto reg = registry();
  ASSERT_EQ(manyDashes.count(QLatin1Char('-')), 40);
  const auto deep = reg.entry(manyDashes);
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->name, "Deep");
  EXPECT_EQ(deep->id, manyDashes);
  EXPECT_EQ(reg.entry("p0-p1-p2")->name, "Flat");
  EXPECT_FALSE(reg.isInstalled(manyDashes + QStringLiteral("-x")));
  EXPECT_FALSE(reg.isInstalled(QString(40, QLatin1Char('-')) + QStringLiteral("a")));
  EXPECT_FALSE(reg.isInstalled(QStringLiteral("-konsole")));  // not kde-konsole, nor a folder of no name
}

TEST_F(ApplicationRegistryTest, UnknownHiddenNonApplicationAndUnsafeIdsAreNotInstalled) {
  const auto reg = registry();
  for (const char* id : {"missing", "gone", "link", "groupless", "", "..", "../system/gone", "kde/konsole"}) {
    EXPECT_FALSE(reg.isInstalled(QString::fromLatin1(id))) << id;
  }
}

TEST_F(ApplicationRegistryTest, ADesktopFileGetsTheIdItHasInTheFolders) {
  const auto reg = registry();
  struct Case {
    QString path;
    const char* id;
  } cases[] = {
      {user_.filePath("org.example.Editor.desktop"), "org.example.Editor"},
      {system_.filePath("kde/konsole.desktop"), "kde-konsole"},  // as the lookup joins sub-folders
      {system_.filePath("kde/../kde/konsole.desktop"), "kde-konsole"},
      {"/elsewhere/Desktop/Tool.DESKTOP", "Tool"},  // outside the folders: its file name
      {system_.filePath("../outside.desktop"), "outside"},
  };
  for (const Case& c : cases) EXPECT_EQ(reg.desktopFileID(c.path), QString::fromLatin1(c.id)) << c.path.toStdString();
}

TEST_F(ApplicationRegistryTest, ReverseLookups) {
  const auto reg = registry();
  EXPECT_EQ(reg.entryForStartupWMClass("ExampleEditor")->id, "org.example.Editor");
  EXPECT_EQ(reg.entryForExecutable("konsole")->id, "kde-konsole");
  EXPECT_FALSE(reg.entryForStartupWMClass("examplEeditor"));
  EXPECT_FALSE(reg.entryForExecutable(""));
}

// Reverse lookups keep what they read, yet see applications installed or removed afterwards,
// also in a new sub-folder and also right after an earlier lookup.
TEST_F(ApplicationRegistryTest, ReverseLookupsFollowInstallsAndRemovals) {
  const auto reg = registry();
  QThread::msleep(150);  // let the fixture folders settle, so that this first reading is kept
  EXPECT_FALSE(reg.entryForStartupWMClass("Fresh"));
  add(system_, "org.example.Fresh.desktop", "[Desktop Entry]\nType=Application\nName=Fresh\nStartupWMClass=Fresh\n");
  EXPECT_EQ(reg.entryForStartupWMClass("Fresh")->id, "org.example.Fresh");
  add(user_, "vendor/tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=vendor-tool\n");
  EXPECT_EQ(reg.entryForExecutable("vendor-tool")->id, "vendor-tool");
  ASSERT_TRUE(QFile::remove(system_.filePath("org.example.Fresh.desktop")));
  EXPECT_FALSE(reg.entryForStartupWMClass("Fresh"));
}

// What is made from the desktop files (the names a search matches) is kept while the version
// stays; it moves on with every application installed or removed, in any of the folders.
TEST_F(ApplicationRegistryTest, TheFoldersVersionMovesOnWhenAnApplicationComesOrGoes) {
  const auto reg = registry();
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"installed", [&] { add(system_, "org.example.Fresh.desktop", "[Desktop Entry]\nType=Application\n"); }},
      {"installed in a new sub-folder", [&] { add(user_, "vendor/tool.desktop", "[Desktop Entry]\nType=Application\n"); }},
      {"installed in that sub-folder", [&] { add(user_, "vendor/more.desktop", "[Desktop Entry]\nType=Application\n"); }},
      {"removed", [&] { ASSERT_TRUE(QFile::remove(system_.filePath("org.example.Fresh.desktop"))); }},
  };
  for (const auto& c : changes) {
    QThread::msleep(150);  // let the folders settle, so that the version can stand
    const std::uint64_t before = reg.foldersVersion();
    EXPECT_EQ(reg.foldersVersion(), before) << c.change << ": nothing changed yet";
    c.make();
    EXPECT_NE(reg.foldersVersion(), before) << c.change;
  }
}

// Asked on every switch to the application: its desktop file is read again only once it changed,
// and its icon is one object, so that the drawing of it is made once.
TEST_F(ApplicationRegistryTest, AnEntryIsReadAgainOnlyOnceItsFileChanged) {
  const auto reg = registry();
  const QString file = user_.filePath("org.example.Editor.desktop");
  const QDateTime past = QDateTime::currentDateTime().addSecs(-60);
  test::setModified(file, past);
  ASSERT_EQ(reg.entry("org.example.Editor")->name, "Editor");
  const QIcon icon = reg.icon("org.example.Editor");
  EXPECT_EQ(reg.icon("org.example.Editor").cacheKey(), icon.cacheKey());

  // The same size and time, the same file: what was read stands, so nothing was read again.
  add(user_, "org.example.Editor.desktop",
      "[Desktop Entry]\nType=Application\nName=Editox\nName[de]=Bearbeiter\nIcon=accessories-text-editor\n"
      "Exec=/usr/bin/example-editor %U\nStartupWMClass=ExampleEditor\n[Desktop Action new]\nName=Other\n");
  test::setModified(file, past);
  EXPECT_EQ(reg.entry("org.example.Editor")->name, "Editor");

  add(user_, "org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Renamed\nIcon=folder\n");
  EXPECT_EQ(reg.entry("org.example.Editor")->name, "Renamed");
  EXPECT_NE(reg.icon("org.example.Editor").cacheKey(), icon.cacheKey());
  ASSERT_TRUE(QFile::remove(file));
  EXPECT_EQ(reg.entry("org.example.Editor")->name, "Shadowed") << "the next folder's entry";
}

}  // namespace
}  // namespace quillet
