/*
 * Drops desktop files on the add-script sheet, types ids into it and clicks its buttons, then
 * checks what the sheet shows, which notifications go out and which files turn up in the scripts
 * folder. Every test works on its own AddScriptFixture, with its scratch folder, well, sheet and
 * recorder of posts. A drop fills the id field, the name and the icon; Add makes a script named by
 * whatever the field holds at that moment, and the sheet announces its end with EndAddScriptSheet.
 * A successful drop posts as well, so a test that expects no post at all clears the recorder after
 * dropping.
 */
#include "scriptbrowser/AddScriptWindowController.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/appkit/TextField.h"
#include "scriptbrowser/AddScriptFixture.h"

namespace quillet {
namespace {

using Names = AddScriptWindowController::Notifications;

// Names come with their suffix and in name order. QDir gives an empty list for a missing folder
// too, so an empty result covers both no folder and no script in it.
QStringList scriptNames(const test::AddScriptFixture& f) {
  return QDir(f.dir.filePath("scripts")).entryList(QDir::Files, QDir::Name);
}

TEST(AddScriptWindowControllerTest, ADroppedApplicationFillsIdNameAndIconAndEnablesAdd) {
  test::AddScriptFixture f;
  EXPECT_FALSE(f.sheet.addButton()->isEnabled());
  // Below the applications folder the id is the registry's: sub-folders join with "-".
  const QString path = f.app("vendor/tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool Box\nIcon=" +
                                                        f.icon(Qt::red).toUtf8() + "\n");
  ASSERT_TRUE(f.dropFile(path));
  EXPECT_EQ(f.sheet.bundleIDTextField()->text(), "vendor-tool");
  EXPECT_NE(qobject_cast<TextField*>(f.sheet.bundleIDTextField()), nullptr) << "sized as every text field";
  EXPECT_EQ(f.sheet.appNameLabel()->text(), "Tool Box");
  EXPECT_TRUE(f.sheet.addButton()->isEnabled());
  EXPECT_TRUE(f.sheet.messageLabel()->text().isEmpty());
  // The entry's icon is red, so one pixel from the middle of the 16 by 16 image tells it from the
  // generic icon, away from edges that scaling may blend.
  EXPECT_EQ(f.well.image().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));

  // Without Name= the id shows, but no script can be added.
  ASSERT_TRUE(f.dropFile(f.app("org.example.Nameless.desktop", "[Desktop Entry]\nType=Application\nExec=true\n")));
  EXPECT_EQ(f.sheet.bundleIDTextField()->text(), "org.example.Nameless");
  EXPECT_TRUE(f.sheet.appNameLabel()->text().isEmpty());
  EXPECT_FALSE(f.sheet.addButton()->isEnabled());
  EXPECT_TRUE(f.sheet.messageLabel()->text().contains("Name=")) << f.sheet.messageLabel()->text().toStdString();
  EXPECT_FALSE(f.well.image().isNull());  // the generic application icon

  // The complaint about Name= from the step before has to go along with the id, or it would stand
  // beside an empty field.
  f.well.setDroppedFilePath({});
  EXPECT_TRUE(f.sheet.bundleIDTextField()->text().isEmpty());
  EXPECT_FALSE(f.sheet.addButton()->isEnabled());
  EXPECT_TRUE(f.sheet.messageLabel()->text().isEmpty());
}

TEST(AddScriptWindowControllerTest, AFileTheWellRefusesKeepsWhatTheSheetShows) {
  test::AddScriptFixture f;
  ASSERT_TRUE(f.dropFile(f.application("org.gnome.gedit.desktop", "Text Editor")));
  // The edited id differs from the one that was dropped, so a refused file that refilled or
  // emptied the field would show up below.
  f.sheet.bundleIDTextField()->setText("org.gnome.gedit.edited");
  f.dropFile(f.app("broken.desktop", "no group here\n"));
  EXPECT_EQ(f.sheet.bundleIDTextField()->text(), "org.gnome.gedit.edited");
  EXPECT_EQ(f.sheet.appNameLabel()->text(), "Text Editor");
  EXPECT_TRUE(f.sheet.addButton()->isEnabled());
  EXPECT_FALSE(f.well.message().isEmpty());
}

TEST(AddScriptWindowControllerTest, AddCreatesTheScriptUnderTheIdAsEditedAndCancelCreatesNone) {
  test::AddScriptFixture f;
  ASSERT_TRUE(f.dropFile(f.application("org.gnome.gedit.desktop", "Text Editor")));
  QTest::mouseClick(f.sheet.cancelButton(), Qt::LeftButton);
  EXPECT_EQ(f.count(Names::EndAddScriptSheet), 1);
  EXPECT_EQ(f.count(ScriptManager::Notifications::ScriptAdded), 0);
  EXPECT_TRUE(scriptNames(f).isEmpty());
  // The absent key is how an observer tells Cancel from Add: both post EndAddScriptSheet, but only
  // Add sends the id along.
  EXPECT_FALSE(f.posted.notifications().back().userInfo.contains(AddScriptWindowController::kBundleIDKey));
  EXPECT_EQ(f.sheet.bundleIDTextField()->text(), "org.gnome.gedit");  // Cancel keeps the fields

  f.sheet.bundleIDTextField()->setText("org.gnome.gedit.Preview");
  QTest::mouseClick(f.sheet.addButton(), Qt::LeftButton);
  EXPECT_EQ(scriptNames(f), QStringList{"org.gnome.gedit.Preview.sh"});
  EXPECT_EQ(test::readFile(f.scriptPath("org.gnome.gedit.Preview")), ScriptManager::scriptTemplate("org.gnome.gedit.Preview"));
  // Only the last two posts count here, as the drop and the Cancel have posted before them.
  // ScriptAdded must come first, so that whoever looks up the id when the sheet ends finds the
  // script already announced.
  EXPECT_EQ(f.posted.names().mid(f.posted.names().size() - 2),
            (QStringList{ScriptManager::Notifications::ScriptAdded, Names::EndAddScriptSheet}));
  for (const Notification& n : f.posted.notifications()) {
    if (n.name != Names::EndAddScriptSheet) continue;
    // The notification's object is itself a pointer to the sheet, so objectAs gives a pointer to
    // that pointer, which has to be checked before it is followed.
    ASSERT_NE(n.objectAs<AddScriptWindowController*>(), nullptr);
    EXPECT_EQ(*n.objectAs<AddScriptWindowController*>(), &f.sheet);
  }
  EXPECT_EQ(f.posted.notifications().back().userInfo.value(AddScriptWindowController::kBundleIDKey),
            "org.gnome.gedit.Preview");
}

TEST(AddScriptWindowControllerTest, AnExistingScriptIsKeptAndTheSheetSaysSo) {
  test::AddScriptFixture f;
  // This text differs from the template, so a script written over by Add would be noticed at the
  // end.
  test::writeFile(f.scriptPath("org.gnome.gedit"), "echo my own\n");
  ASSERT_TRUE(f.dropFile(f.application("org.gnome.gedit.desktop", "Text Editor")));
  f.posted.clear();
  QTest::mouseClick(f.sheet.addButton(), Qt::LeftButton);
  EXPECT_TRUE(f.sheet.messageLabel()->text().contains("already has a script")) << f.sheet.messageLabel()->text().toStdString();
  EXPECT_TRUE(f.posted.names().isEmpty());  // the sheet stays up to say so
  EXPECT_TRUE(f.sheet.addButton()->isEnabled());
  QTest::mouseClick(f.sheet.addButton(), Qt::LeftButton);  // and then shows the script it kept
  EXPECT_EQ(f.count(Names::EndAddScriptSheet), 1);
  // The id goes along even though no script was made, so that the one already there can be shown.
  EXPECT_EQ(f.posted.notifications().back().userInfo.value(AddScriptWindowController::kBundleIDKey), "org.gnome.gedit");
  EXPECT_EQ(test::readFile(f.scriptPath("org.gnome.gedit")), "echo my own\n");
}

TEST(AddScriptWindowControllerTest, AnIdThatIsNoPlainNameIsRefusedUntilCorrected) {
  test::AddScriptFixture f;
  ASSERT_TRUE(f.dropFile(f.application("my editor.desktop", "My Editor")));
  EXPECT_EQ(f.sheet.bundleIDTextField()->text(), "my editor");
  EXPECT_TRUE(f.sheet.addButton()->isEnabled());  // so that the id can be corrected by hand
  EXPECT_TRUE(f.sheet.messageLabel()->text().contains("cannot name a script"));
  f.posted.clear();
  for (const char* bad : {"my editor", "", "../evil", ".hidden", "a/b", "a\"; rm -rf ~; \"", "tab\there"}) {
    SCOPED_TRACE(bad);
    f.sheet.bundleIDTextField()->setText(QString::fromUtf8(bad));
    QTest::mouseClick(f.sheet.addButton(), Qt::LeftButton);
    EXPECT_TRUE(f.sheet.messageLabel()->text().contains("cannot name a script"));
    EXPECT_TRUE(f.posted.names().isEmpty());
  }
  EXPECT_TRUE(scriptNames(f).isEmpty());
  // Put straight into a path, "../evil" would give scripts/../evil.sh, which is evil.sh beside the
  // scripts folder. scriptNames() looks only inside that folder, so this place is checked by
  // itself.
  EXPECT_FALSE(QFileInfo::exists(f.dir.filePath("evil.sh")));
  f.sheet.bundleIDTextField()->setText("my-editor");
  QTest::mouseClick(f.sheet.addButton(), Qt::LeftButton);
  EXPECT_EQ(scriptNames(f), QStringList{"my-editor.sh"});
  EXPECT_EQ(f.count(Names::EndAddScriptSheet), 1);
  EXPECT_TRUE(f.sheet.messageLabel()->text().isEmpty());
}

// An id typed by hand: an installed application's shows its name and allows Add; one that names
// no installed application leaves Add off and the sheet says why. Over a dropped application's id,
// typing corrects that application's id.
TEST(AddScriptWindowControllerTest, ATypedIdIsLookedUpAndOneNamingNoApplicationIsExplained) {
  test::AddScriptFixture f;
  f.application("org.gnome.gedit.desktop", "Text Editor");
  f.app("org.example.Nameless.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
  const struct {
    bool dropGeditFirst;
    const char* typed;
    const char* name;
    bool addOn;
    const char* says;  // in part; null: no message
  } rows[] = {
      {false, "org.example.Missing", "", false, "No installed application has the id “org.example.Missing”"},
      {false, "", "", false, nullptr},
      {false, "org.gnome.gedit", "Text Editor", true, nullptr},
      {false, "org.example.Nameless", "", false, "no application name (Name=)"},
      {true, "org.gnome.gedit.Preview", "Text Editor", true, nullptr},
      {true, "", "Text Editor", true, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    // One sheet serves all rows, so each row starts without a dropped application, whatever the
    // row before left behind.
    f.well.setDroppedFilePath({});
    if (row.dropGeditFirst) ASSERT_TRUE(f.dropFile(f.dir.filePath("applications/org.gnome.gedit.desktop")));
    QLineEdit* id = f.sheet.bundleIDTextField();
    id->selectAll();
    QTest::keyClick(id, Qt::Key_Backspace);
    // Keys are sent instead of setText() because QLineEdit emits textEdited only for edits made by
    // the user. Prefixes such as "org.gnome" name no application, so any message raised on the way
    // must be gone when the last key completes the id.
    QTest::keyClicks(id, QString::fromUtf8(row.typed));
    EXPECT_EQ(f.sheet.appNameLabel()->text(), QString::fromUtf8(row.name));
    EXPECT_EQ(f.sheet.addButton()->isEnabled(), row.addOn);
    if (row.says)
      EXPECT_TRUE(f.sheet.messageLabel()->text().contains(QString::fromUtf8(row.says)))
          << f.sheet.messageLabel()->text().toStdString();
    else
      EXPECT_TRUE(f.sheet.messageLabel()->text().isEmpty()) << f.sheet.messageLabel()->text().toStdString();
  }
  // Add then makes the script of the id as typed.
  QTest::keyClicks(f.sheet.bundleIDTextField(), "org.gnome.gedit");
  // The last row left gedit dropped and the field empty, so the keys just sent make up the whole
  // id.
  QTest::mouseClick(f.sheet.addButton(), Qt::LeftButton);
  EXPECT_EQ(scriptNames(f), QStringList{"org.gnome.gedit.sh"});
}

TEST(AddScriptWindowControllerTest, AScriptThatCannotBeWrittenIsShownNotEnded) {
  test::AddScriptFixture f;
  // A plain file in the folder's place makes the write fail for root as well, whom permission bits
  // would not stop.
  test::writeFile(f.dir.filePath("scripts"), "a file where the folder should be\n");
  ASSERT_TRUE(f.dropFile(f.application("org.gnome.gedit.desktop", "Text Editor")));
  f.posted.clear();
  QTest::mouseClick(f.sheet.addButton(), Qt::LeftButton);
  EXPECT_TRUE(f.sheet.messageLabel()->text().contains("could not be written"));
  EXPECT_EQ(f.count(Names::EndAddScriptSheet), 0);
}

TEST(AddScriptWindowControllerTest, TheSheetIsModalToItsWindowAndEndedByWhoeverBeganIt) {
  // Locals are destroyed in reverse order, so the fixture takes its sheet away first. The other
  // way round, the window would delete as its child a sheet that the fixture owns.
  QWidget window;  // outlives the sheet it becomes the parent of
  test::AddScriptFixture f;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The sheet only announces that it is done; this observer plays the part of the one who began it
  // and takes it off the screen.
  f.center.addObserver(Names::EndAddScriptSheet, &window, [&](const Notification&) { f.sheet.endSheet(); });
  f.sheet.beginSheet(&window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.sheet));
  EXPECT_EQ(f.sheet.windowModality(), Qt::WindowModal);
  EXPECT_EQ(f.sheet.parentWidget(), &window);
  QTest::keyClick(&f.sheet, Qt::Key_Escape);  // Escape is Cancel
  EXPECT_EQ(f.count(Names::EndAddScriptSheet), 1);
  EXPECT_FALSE(f.sheet.isVisible());
  // A second round shows that a sheet once ended can be begun again on the same window.
  f.sheet.beginSheet(&window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.sheet));
  QTest::mouseClick(f.sheet.cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(f.sheet.isVisible());
  f.center.removeObserver(&window);
}

}  // namespace
}  // namespace quillet
