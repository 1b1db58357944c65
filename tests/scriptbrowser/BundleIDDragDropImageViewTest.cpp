/*
 * Checks the well that takes an application's desktop file by drag or by click. A drag is judged
 * by its first file alone and refused silently if that is no local desktop file. A file that
 * passes is then read, and one that describes no usable application leaves the well as it was,
 * with a message. A good file sets id, path and image and posts BundleIDSet with the parsed entry,
 * while an empty path clears the well and posts BundleIDCleared.
 */
#include "scriptbrowser/BundleIDDragDropImageView.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "scriptbrowser/AddScriptFixture.h"

namespace quillet {
namespace {

using Names = AddScriptWindowController::Notifications;

TEST(BundleIDDragDropImageViewTest, TakesOnlyTheFirstFileAndOnlyADesktopFile) {
  test::AddScriptFixture f;
  const QString gedit = f.application("org.gnome.gedit.desktop", "Text Editor");
  const QString other = f.application("org.example.Other.desktop", "Other");
  const QString upper = f.application(f.dir.filePath("Desktop/Tool.DESKTOP"), "Tool");
  const QString note = f.dir.filePath("notes.txt");
  // The content is that of a proper application, so only the file's name can be the ground for
  // refusing it.
  test::writeFile(note, "[Desktop Entry]\nType=Application\nName=Impostor\n");
  const auto text = [](const QString& s) {
    auto data = std::make_unique<QMimeData>();
    data->setText(s);
    return data;
  };
  // The address ends in .desktop, so it has to be refused for being remote and not for its name.
  const auto web = [] {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl("https://example.org/app.desktop")});
    return data;
  };
  struct Case {
    const char* what;
    std::unique_ptr<QMimeData> data;
    QString id;  // empty: refused, nothing posted
  };
  Case cases[] = {
      {"a text document", f.files({note}), {}},
      {"two applications", f.files({gedit, other}), "org.gnome.gedit"},
      {"a document first, then an application", f.files({note, gedit}), {}},
      {"the extension in capitals, outside the folders", f.files({upper}), "Tool"},
      {"the file names form", text(other + "\n" + gedit), "org.example.Other"},
      {"a file URL as text", text(QUrl::fromLocalFile(gedit).toString()), "org.gnome.gedit"},
      {"a relative name as text", text("org.gnome.gedit.desktop"), {}},
      {"a remote URL", web(), {}},
      {"nothing but colours", std::make_unique<QMimeData>(), {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing may post BundleIDCleared, so the recorder is emptied after it and not before.
    f.well.setDroppedFilePath({});
    f.posted.clear();
    // A single BundleIDSet is expected after both calls together, so the drag without a drop must
    // post nothing.
    EXPECT_EQ(f.drag(*c.data), !c.id.isEmpty());
    EXPECT_EQ(f.dragAndDrop(*c.data), !c.id.isEmpty());
    EXPECT_EQ(f.well.droppedBundleID(), c.id);
    EXPECT_EQ(f.count(Names::BundleIDSet), c.id.isEmpty() ? 0 : 1);
    EXPECT_TRUE(f.well.message().isEmpty()) << f.well.message().toStdString();
    if (c.id.isEmpty()) continue;
    const DesktopEntry* entry = f.posted.notifications().back().objectAs<DesktopEntry>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->id, c.id);
    EXPECT_FALSE(f.well.image().isNull());
  }
}

TEST(BundleIDDragDropImageViewTest, AFileThatIsNoUsableApplicationChangesNothingAndSaysWhy) {
  test::AddScriptFixture f;
  const QString gedit = f.application("org.gnome.gedit.desktop", "Text Editor");
  ASSERT_TRUE(f.dropFile(gedit));
  // Copies of a QIcon share one cacheKey, so equal keys later prove that the image was not
  // replaced, not even by one that looks the same.
  const QIcon shown = f.well.image();
  QDir().mkpath(f.dir.filePath("folder.desktop"));
  // Every path here ends in .desktop and so gets past the check of the name. The file called just
  // ".desktop" fails last of all: with the suffix cut off, nothing is left for an id.
  struct Case {
    const char* what;
    QString path;
    const char* message;
  } cases[] = {
      {"text without a desktop entry", f.app("notes.desktop", "just some text\n"), "does not describe an application"},
      {"a link, not an application", f.app("link.desktop", "[Desktop Entry]\nType=Link\nURL=https://x\n"),
       "does not describe an application"},
      {"a hidden entry", f.app("gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n"),
       "does not describe an application"},
      {"a folder", f.dir.filePath("folder.desktop"), "is not a file that can be read"},
      {"a file that is gone", f.dir.filePath("missing.desktop"), "is not a file that can be read"},
      {"no id in its name", f.application(".desktop", "Nameless file"), "gives no application id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.posted.clear();
    f.dropFile(c.path);
    EXPECT_TRUE(f.well.message().contains(QLatin1String(c.message))) << f.well.message().toStdString();
    EXPECT_TRUE(f.posted.names().isEmpty());
    EXPECT_EQ(f.well.droppedBundleID(), "org.gnome.gedit");
    EXPECT_EQ(f.well.droppedFilePath(), gedit);
    EXPECT_EQ(f.well.image().cacheKey(), shown.cacheKey());
  }
  ASSERT_TRUE(f.dropFile(gedit));
  EXPECT_TRUE(f.well.message().isEmpty());  // a good file puts the complaint away
}

TEST(BundleIDDragDropImageViewTest, ADesktopFileThatCannotBeReadIsReported) {
  test::AddScriptFixture f;
  const QString locked = f.application("locked.desktop", "Locked");
  QFile::setPermissions(locked, QFileDevice::Permissions());
  // Root reads every file; under the file-system identity of an ordinary user it cannot, as long
  // as that user may still pass through the folders to the file.
  QFile::setPermissions(f.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ExeGroup | QFileDevice::ExeOther);
  // The file and the permissions are set up before this line, while the process still has its own
  // rights.
  test::AsOrdinaryUser nobody;
  // Tries the file itself instead of asking who the user is, since some file systems ignore
  // permission bits.
  if (QFile file(locked); file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "this file system lets every file be read";
  f.dropFile(locked);
  EXPECT_TRUE(f.well.message().startsWith(QStringLiteral("Cannot read “locked.desktop”"))) << f.well.message().toStdString();
  EXPECT_TRUE(f.posted.names().isEmpty());
}

TEST(BundleIDDragDropImageViewTest, AClickChoosesADesktopFileInTheApplicationsFolders) {
  test::AddScriptFixture f;
  const QString gedit = f.application("org.gnome.gedit.desktop", "Text Editor");
  QStringList offered;
  QString answer;
  // The chooser stands in for the file dialog. It captures `answer` by reference, so each
  // assignment below decides what the next click gets, and the empty string it starts with means
  // cancelled.
  f.well.setFileChooser([&](QWidget*, const QStringList& folders) {
    offered = folders;
    return answer;
  });
  f.well.resize(f.well.sizeHint());
  QTest::mouseClick(&f.well, Qt::LeftButton);
  EXPECT_EQ(offered, QStringList{f.dir.filePath("applications")});
  EXPECT_TRUE(f.posted.names().isEmpty());  // cancelled: nothing changes
  // A chosen file has to pass the same check of its name as a dragged one, but here the refusal is
  // explained, as the user picked the file by hand.
  answer = f.dir.filePath("notes.txt");
  test::writeFile(answer, "text\n");
  QTest::mouseClick(&f.well, Qt::LeftButton);
  EXPECT_TRUE(f.well.message().contains(QStringLiteral("is not an application's desktop file")));
  EXPECT_TRUE(f.posted.names().isEmpty());
  answer = gedit;
  QTest::mouseClick(&f.well, Qt::LeftButton);
  // The list holds every post since the start, so one entry also shows that the two clicks before
  // it posted nothing.
  EXPECT_EQ(f.posted.names(), QStringList{Names::BundleIDSet});
  EXPECT_EQ(f.well.droppedBundleID(), "org.gnome.gedit");
}

TEST(BundleIDDragDropImageViewTest, AnEmptyPathClearsTheWell) {
  test::AddScriptFixture f;
  ASSERT_TRUE(f.dropFile(f.application("org.gnome.gedit.desktop", "Text Editor")));
  f.well.setDroppedFilePath({});
  EXPECT_TRUE(f.well.image().isNull());
  EXPECT_TRUE(f.well.droppedBundleID().isEmpty());
  EXPECT_EQ(f.posted.names().back(), Names::BundleIDCleared);
  // No entry goes along when the well is cleared, so an observer of BundleIDCleared must not
  // expect an object.
  EXPECT_FALSE(f.posted.notifications().back().object.has_value());
}

}  // namespace
}  // namespace quillet
