// Quillet itself on a private X server with a tray host: the status item, the note window under it,
// the hand-over of a second start (also while a message of the start is up), the window following
// clicks and the terminal in front, and the whole note loop of two terminals: typed, stored, brought
// back and emptied away. Then the note window as it is seen: its corners at the screen's edge,
// collapsed, placed again after a restart and translucent in Vapel mode.
#include <utility>

#include "e2e/QuilletDesktopFixture.h"
#include "shell/DockMenuController.h"
#include "support/DBusMenuClient.h"

namespace quillet {
namespace {

class NoteWindowDesktopTest : public QuilletDesktopFixture {
 protected:
  QString preferencesFile() const { return scratch_.filePath("config/com.quilletapp.Quillet.plist"); }
  // Adds `values` to the stored preferences, between two runs of Quillet.
  void setPreferences(const QVariantMap& values) {
    QVariantMap stored = PropertyList::readDictionary(preferencesFile()).value_or(QVariantMap());
    for (auto it = values.begin(); it != values.end(); ++it) stored.insert(it.key(), it.value());
    ASSERT_TRUE(PropertyList::writeDictionary(preferencesFile(), stored));
  }
  QVariant preference(const char* key) const {
    return PropertyList::readDictionary(preferencesFile()).value_or(QVariantMap()).value(QLatin1String(key));
  }
  // A later start: returns once it has its status item in the tray.
  void restartQuillet() {
    startQuillet();
    ASSERT_TRUE(test::spinUntil([&] { return bus().interface()->isServiceRegistered(QStringLiteral("com.quilletapp.Quillet")); }))
        << log().toStdString();
    ASSERT_TRUE(test::spinUntil([&] { return trayHoldsAnIcon(); })) << "trayer never took the status icon in";
  }
  // The whole screen as it shows now.
  QImage screen() {
    const QString file = scratch_.filePath("screen.png");
    QFile::remove(file);
    session_->run("import", {"-window", "root", file});
    return QImage(file).convertToFormat(QImage::Format_RGB32);
  }
  // The screen once it has stopped changing (a repaint after a move of the pointer or a resize).
  QImage settledScreen() {
    QImage last = screen(), now;
    test::spinUntil([&] {
      now = screen();
      return std::exchange(last, now) == now;
    });
    return now;
  }
  // The window's opacity as the window manager reads it; 1 when the window sets none.
  double opacityOf(const QByteArray& window) {
    const QString said = QString::fromUtf8(session_->run("xprop", {"-id", window, "_NET_WM_WINDOW_OPACITY"}));
    const auto m = QRegularExpression(R"(= (\d+))").match(said);
    return m.hasMatch() ? m.captured(1).toDouble() / 0xffffffffu : 1.0;
  }
  // Clicks the status item in trayer's panel.
  void clickStatusItem() {
    const auto panel = trayPanel();
    ASSERT_TRUE(panel) << "no tray";
    xdotool({"mousemove", QString::number(panel->center().x()), QString::number(panel->center().y()), "click", "1"});
  }
};

// Across the note window's image, the middle of its arrow (transparent shows black); none without one.
std::optional<int> arrowTipOf(const QImage& note) {
  const int row = int(WindowGeometry::kArrowStripHeight) / 2;
  int arrowLeft = -1, arrowRight = -1;
  for (int x = 0; x < note.width(); ++x) {
    if (qGray(note.pixel(x, row)) <= 16) continue;
    if (arrowLeft < 0) arrowLeft = x;
    arrowRight = x;
  }
  if (arrowLeft < 0) return std::nullopt;
  return (arrowLeft + arrowRight) / 2;
}

// Pixels of `a` and `b` (same size) whose colours are further apart than `tolerance` in a channel.
int differingPixels(const QImage& a, const QImage& b, int tolerance) {
  int count = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      count += std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance ||
               std::abs(p.blue() - q.blue()) > tolerance;
    }
  }
  return count;
}

TEST_F(NoteWindowDesktopTest, ASecondStartOpensTheNoteWindowUnderTheTrayAndAClickElsewhereHidesIt) {
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return bus().interface()->isServiceRegistered(QStringLiteral("com.quilletapp.Quillet")); }))
      << log().toStdString();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  EXPECT_TRUE(visibleNoteWindow().isEmpty()) << "the note window starts hidden";
  EXPECT_FALSE(log().contains("no system tray")) << "trayer hosts the status item";
  // The note hangs under the icon, so the icon must have found its place in the panel first.
  ASSERT_TRUE(test::spinUntil([&] { return trayHoldsAnIcon(); })) << "trayer never took the status icon in";

  // A second start hands over and ends by itself; the first one shows its note window.
  QProcess* second = startQuillet();
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitCode(), 0);
  QByteArray note;
  ASSERT_TRUE(test::spinUntil([&] { return !(note = visibleNoteWindow()).isEmpty(); })) << log().toStdString();
  const auto frame = geometryOf(note);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->size(), QSize(250, 250));
  EXPECT_LE(frame->top(), 40) << "hangs under the tray at the top of the screen";
  EXPECT_GT(frame->right(), 1280 - 200) << "under the tray at the top right";

  // A terminal comes to the front with a click in it: the attached window goes.
  QTemporaryDir folder;
  session_->start("xterm", {"-class", "AlphaTerm", "-geometry", "60x10+20+300", "-e", "sleep", "60"},
                  folder.path());
  const QByteArray term = session_->run("xdotool", {"search", "--sync", "--onlyvisible", "--class", "AlphaTerm"})
                              .split('\n')
                              .value(0);
  ASSERT_FALSE(term.isEmpty());
  session_->run("xdotool", {"mousemove", "--window", term, "40", "40", "click", "1"});
  EXPECT_TRUE(test::spinUntil([&] { return visibleNoteWindow().isEmpty(); })) << log().toStdString();
}

TEST_F(NoteWindowDesktopTest, TheTerminalsFolderNoteIsTypedStoredBroughtBackAndEmptiedAway) {
  if (!ApplicationRegistry().isInstalled(QLatin1String(kTerminalID))) GTEST_SKIP() << "xterm has no desktop entry";
  ASSERT_NO_FATAL_FAILURE(startQuilletInDebugMode());
  QTemporaryDir alphaDir, betaDir;
  const QString alpha = QDir(alphaDir.path()).canonicalPath();
  const QString beta = QDir(betaDir.path()).canonicalPath();
  const QByteArray alphaTerm = startTerminal("AlphaTerm", alpha, "40x10+20+300");
  const QByteArray betaTerm = startTerminal("BetaTerm", beta, "40x10+400+300");
  ASSERT_FALSE(alphaTerm.isEmpty());
  ASSERT_FALSE(betaTerm.isEmpty());
  const QString app = QLatin1String(kTerminalID);

  // Typed in front of the first terminal: the document note of its folder, file, record and badge.
  ASSERT_TRUE(bringToFront(alphaTerm, alpha)) << log().toStdString();
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  xdotool({"type", "--delay", "20", "alpha note"});
  EXPECT_TRUE(test::spinUntil([&] { return noteTextOf(alpha) == "alpha note"; }))
      << noteTextOf(alpha).toStdString() << "\n" << log().toStdString();
  EXPECT_EQ(recordsOf(app, alpha), 1);
  EXPECT_EQ(recordsOf(app, app), 0) << "a terminal with a folder gets the folder's note, not the application's";
  EXPECT_TRUE(badgeURLs().contains(badgeOf(alpha))) << badgeURLs().join(' ').toStdString();

  // The second terminal has a note of its own.
  ASSERT_TRUE(bringToFront(betaTerm, beta)) << log().toStdString();
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  xdotool({"type", "--delay", "20", "beta note"});
  EXPECT_TRUE(test::spinUntil([&] { return noteTextOf(beta) == "beta note"; }))
      << noteTextOf(beta).toStdString() << "\n" << log().toStdString();
  EXPECT_EQ(noteTextOf(alpha), "alpha note");
  EXPECT_EQ(recordsOf(app, beta), 1);

  // Back to the first terminal with a click in it, which puts the attached window away; shown
  // again, the editor holds that terminal's note with the caret at its end, so what is typed is
  // added to it.
  const int before = retrievalsOf(alpha);
  xdotool({"mousemove", "--window", QString::fromLatin1(alphaTerm), "40", "40", "click", "1"});
  ASSERT_TRUE(test::spinUntil([&] { return retrievalsOf(alpha) > before && visibleNoteWindow().isEmpty(); }))
      << log().toStdString();
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  xdotool({"type", "--delay", "20", " more"});
  EXPECT_TRUE(test::spinUntil([&] { return noteTextOf(alpha) == "alpha note more"; }))
      << noteTextOf(alpha).toStdString() << "\n" << log().toStdString();
  EXPECT_EQ(recordsOf(app, alpha), 1);
  EXPECT_EQ(noteTextOf(beta), "beta note");

  // Emptied: file, record and badge go; the other terminal's note stays.
  xdotool({"key", "ctrl+a", "Delete"});
  EXPECT_TRUE(test::spinUntil([&] { return noteFileOf(alpha).isEmpty(); })) << log().toStdString();
  EXPECT_TRUE(test::spinUntil([&] { return recordsOf(app, alpha) == 0; }));
  EXPECT_TRUE(test::spinUntil([&] { return !badgeURLs().contains(badgeOf(alpha)); })) << badgeURLs().join(' ').toStdString();
  EXPECT_EQ(noteTextOf(beta), "beta note");
  EXPECT_EQ(recordsOf(app, beta), 1);
  EXPECT_TRUE(badgeURLs().contains(badgeOf(beta))) << badgeURLs().join(' ').toStdString();
}

// One shell in an xterm, whose title never shows its folder: a `cd` typed there tells Quillet
// nothing. Brought up with its shortcut, the note window looks again before the first key, so
// what is typed goes to the new folder's note.
TEST_F(NoteWindowDesktopTest, TheNoteWindowBroughtUpAfterACdHoldsTheNewFoldersNote) {
  if (!ApplicationRegistry().isInstalled(QLatin1String(kTerminalID))) GTEST_SKIP() << "xterm has no desktop entry";
  ASSERT_TRUE(PropertyList::writeDictionary(scratch_.filePath("config/com.quilletapp.Quillet.plist"),
                                            {{QStringLiteral("DebugMode"), true},
                                             {QStringLiteral("ShortcutShowHide"), QStringLiteral("Ctrl+Alt+N")}}));
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  QTemporaryDir foldersDir;
  const QString folders = QDir(foldersDir.path()).canonicalPath();
  const QString proj2 = folders + "/proj2", proj3 = folders + "/proj3";
  ASSERT_TRUE(QDir().mkpath(proj2) && QDir().mkpath(proj3));
  session_->start("xterm", {"-class", "ShellTerm", "-title", "shell", "-geometry", "60x10+20+300", "-e", "/bin/sh"},
                  proj2);
  const QByteArray term =
      session_->run("xdotool", {"search", "--sync", "--onlyvisible", "--class", "ShellTerm"}).split('\n').value(0);
  ASSERT_FALSE(term.isEmpty());
  // Alone on the screen, it may be in front before it is asked to be.
  xdotool({"windowactivate", "--sync", QString::fromLatin1(term)});
  ASSERT_TRUE(test::spinUntil([&] { return retrievalsOf(proj2) > 0; })) << log().toStdString();
  ASSERT_TRUE(test::spinUntil([&] { return focusedWindow() == term; }));

  // The shell moves on; nothing is clicked and the title stays.
  const qint64 xterm = session_->run("xdotool", {"getwindowpid", QString::fromLatin1(term)}).trimmed().toLongLong();
  const auto shellFolder = [&] {
    const QString children = QString::fromLatin1(test::readFile(QStringLiteral("/proc/%1/task/%1/children").arg(xterm)));
    return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(children.trimmed())).symLinkTarget();
  };
  xdotool({"type", "--delay", "20", "cd ../proj3"});
  xdotool({"key", "Return"});
  ASSERT_TRUE(test::spinUntil([&] { return shellFolder() == proj3; })) << shellFolder().toStdString();

  const int retrievalsBefore = retrievalsOf(proj3);
  xdotool({"key", "ctrl+alt+n"});
  QByteArray note;
  ASSERT_TRUE(test::spinUntil([&] { return !(note = visibleNoteWindow()).isEmpty() && focusedWindow() == note; }))
      << log().toStdString();
  xdotool({"type", "--delay", "20", "proj3 note"});
  EXPECT_TRUE(test::spinUntil([&] { return noteTextOf(proj3) == "proj3 note"; }))
      << "proj3: " << noteTextOf(proj3).toStdString() << "\nproj2: " << noteTextOf(proj2).toStdString() << "\n"
      << log().toStdString();
  EXPECT_EQ(noteTextOf(proj2), "");
  EXPECT_EQ(retrievalsOf(proj3), retrievalsBefore + 1) << "looked up once";
}

// A backup or sync tool touches the note file while the user types: nothing typed is lost, and the
// editor goes on with its own text.
TEST_F(NoteWindowDesktopTest, ATouchOfTheNoteFileBetweenTwoKeystrokesLosesNeither) {
  if (!ApplicationRegistry().isInstalled(QLatin1String(kTerminalID))) GTEST_SKIP() << "xterm has no desktop entry";
  if (QStandardPaths::findExecutable(QStringLiteral("touch")).isEmpty()) GTEST_SKIP() << "touch is not installed";
  ASSERT_NO_FATAL_FAILURE(startQuilletInDebugMode());
  QTemporaryDir folderDir;
  const QString folder = QDir(folderDir.path()).canonicalPath();
  const QByteArray terminal = startTerminal("TouchTerm", folder, "40x10+20+300");
  ASSERT_FALSE(terminal.isEmpty());
  ASSERT_TRUE(newTerminalInFront(terminal, folder)) << log().toStdString();
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  xdotool({"type", "--delay", "20", "ab"});
  ASSERT_TRUE(test::spinUntil([&] { return noteTextOf(folder) == "ab"; })) << log().toStdString();
  const QString text = noteFileOf(folder) + "/TXT.rtf";
  ASSERT_TRUE(QFileInfo(text).isFile()) << text.toStdString();

  ASSERT_EQ(QProcess::execute(QStringLiteral("touch"), {"-d", "2001-02-03 04:05:06", text}), 0);
  xdotool({"type", "--delay", "20", "c"});
  EXPECT_TRUE(test::spinUntil([&] { return noteTextOf(folder) == "abc"; }))
      << noteTextOf(folder).toStdString() << "\n" << log().toStdString();
  // Each keystroke saves the editor's whole text: the next one shows what the editor holds.
  xdotool({"type", "--delay", "20", "d"});
  EXPECT_TRUE(test::spinUntil([&] { return noteTextOf(folder) == "abcd"; }))
      << noteTextOf(folder).toStdString() << "\n" << log().toStdString();
  EXPECT_FALSE(log().contains("changed by another program")) << log().toStdString();
}

// Notes listed again from their files into an empty store are said on screen, and the start goes
// on meanwhile: while the message is up, a second start hands over and the note window opens.
TEST_F(NoteWindowDesktopTest, TheMessageOfARebuiltStoreHoldsUpNeitherTheNoteWindowNorASecondStart) {
  test::writeFile(storage() + "/Notes/Shopping.rtfd", "{\\rtf1 milk}");
  const auto windowsNamedQuillet = [&] {
    QList<QByteArray> windows;
    const QByteArray found = session_->run("xdotool", {"search", "--onlyvisible", "--name", "^Quillet$"});
    for (const QByteArray& line : found.split('\n'))
      if (!line.trimmed().isEmpty()) windows << line.trimmed();
    return windows;
  };
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("was empty although note files were there"); }))
      << log().toStdString();
  // The note window starts hidden: the one window of that name is the message.
  QByteArray message;
  ASSERT_TRUE(test::spinUntil([&] {
    const auto windows = windowsNamedQuillet();
    if (windows.size() == 1) message = windows[0];
    return !message.isEmpty();
  })) << log().toStdString();

  QProcess* second = startQuillet();
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(test::spinUntil([&] { return windowsNamedQuillet().size() == 2; }))
      << "the note window did not open beside the message\n" << log().toStdString();
  EXPECT_TRUE(windowsNamedQuillet().contains(message)) << "the message stays up until it is answered";
}

// A terminal that shows every window in one process, its folder in the title ("user@host: folder")
// as Debian's shell puts it there: a small program of two windows stands in for it, under the id
// of a terminal whose shipped script reads the title.
TEST_F(NoteWindowDesktopTest, EachWindowOfOneProcessHasTheNoteOfTheFolderItsTitleShows) {
  static constexpr const char* kApp = "org.gnome.Terminal";
  ASSERT_TRUE(PropertyList::writeDictionary(scratch_.filePath("config/com.quilletapp.Quillet.plist"),
                                            {{QStringLiteral("DebugMode"), true}}));
  test::writeFile(scratch_.filePath("data/applications/org.gnome.Terminal.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Terminal\nExec=quillet_two_windows\n"
                  "StartupWMClass=QuilletTwoWindows\n");
  QTemporaryDir alphaDir, betaDir;
  const QString alpha = QDir(alphaDir.path()).canonicalPath();
  const QString beta = QDir(betaDir.path()).canonicalPath();
  const QString host = QString::fromUtf8(session_->run("uname", {"-n"})).section(QLatin1Char('.'), 0, 0);
  const auto titleOf = [&](const QString& folder) { return QStringLiteral("ann@%1: %2").arg(host, folder); };

  // Both windows are there before Quillet starts, the first one in front.
  QProcess* program = session_->start(QStringLiteral(QUILLET_TWO_WINDOWS), {titleOf(alpha), titleOf(beta)});
  QByteArray alphaWindow, betaWindow;
  ASSERT_TRUE(test::spinUntil([&] {
    for (const QByteArray& window :
         session_->run("xdotool", {"search", "--onlyvisible", "--class", "QuilletTwoWindows"}).split('\n')) {
      const QString name = QString::fromUtf8(session_->run("xdotool", {"getwindowname", window}));
      if (name == titleOf(alpha)) alphaWindow = window;
      if (name == titleOf(beta)) betaWindow = window;
    }
    return !alphaWindow.isEmpty() && !betaWindow.isEmpty();
  }, 30000)) << "the two windows never showed (a loaded machine starts Qt programs slowly)";
  xdotool({"windowactivate", "--sync", QString::fromLatin1(alphaWindow)});

  // Shows the note window and types at the end of the note it holds, which must then read `expected`.
  // (A note window left open takes the next note in where the caret was: hence the move to the end.)
  const auto typeAtTheEnd = [&](const char* text, const QString& folder, const char* expected) {
    ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
    xdotool({"key", "ctrl+End"});
    xdotool({"type", "--delay", "20", text});
    EXPECT_TRUE(test::spinUntil([&] { return noteTextOf(folder, kApp) == QLatin1String(expected); }))
        << noteTextOf(folder, kApp).toStdString() << "\n" << log().toStdString();
  };

  // At the start, with no switch: the note of the window in front.
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return retrievalsOf(alpha, kApp) > 0; })) << log().toStdString();
  typeAtTheEnd("alpha note", alpha, "alpha note");

  // Straight from one window to the other: each has its own note, found again.
  xdotool({"windowactivate", "--sync", QString::fromLatin1(alphaWindow)});
  ASSERT_TRUE(bringToFront(betaWindow, beta, kApp)) << log().toStdString();
  typeAtTheEnd("beta note", beta, "beta note");
  xdotool({"windowactivate", "--sync", QString::fromLatin1(betaWindow)});
  ASSERT_TRUE(bringToFront(alphaWindow, alpha, kApp)) << log().toStdString();
  typeAtTheEnd(" more", alpha, "alpha note more");

  // A click into the other window.
  const int before = retrievalsOf(beta, kApp);
  xdotool({"mousemove", "--window", QString::fromLatin1(betaWindow), "40", "40", "click", "1"});
  ASSERT_TRUE(test::spinUntil([&] { return retrievalsOf(beta, kApp) > before; })) << log().toStdString();
  typeAtTheEnd(" more", beta, "beta note more");

  // The window in front moves to the other folder, as a tab switch or a "cd" does, with no click.
  xdotool({"windowactivate", "--sync", QString::fromLatin1(betaWindow)});
  const int alphaBefore = retrievalsOf(alpha, kApp);
  program->write(("2 " + titleOf(alpha) + "\n").toUtf8());
  ASSERT_TRUE(test::spinUntil([&] { return retrievalsOf(alpha, kApp) > alphaBefore; })) << log().toStdString();
  typeAtTheEnd(" again", alpha, "alpha note more again");
  EXPECT_EQ(noteTextOf(beta, kApp), "beta note more");
  EXPECT_EQ(recordsOf(kApp, alpha), 1);
  EXPECT_EQ(recordsOf(kApp, beta), 1);
  EXPECT_EQ(recordsOf(kApp, kApp), 0) << "no text went to the application's note";
}

// Under a tray icon near the screen's edge the note lies flush with that edge; its arrow still
// points into the icon, and the note keeps its top corner there as round as the other one.
TEST_F(NoteWindowDesktopTest, AnAttachedNoteAtTheScreensEdgeKeepsItsCorners) {
  if (QStandardPaths::findExecutable("import").isEmpty()) GTEST_SKIP() << "imagemagick's import is not installed";
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  ASSERT_TRUE(test::spinUntil([&] { return trayHoldsAnIcon(); })) << "trayer never took the status icon in";
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  std::optional<QRect> frame;
  // The note follows the icon to where the panel finally puts it.
  ASSERT_TRUE(test::spinUntil([&] { return (frame = geometryOf(visibleNoteWindow())) && frame->right() == 1279; }))
      << "not flush with the screen's right edge, under trayer's icon: " << frame.value_or(QRect()).right();
  xdotool({"mousemove", "5", "795"});
  const QImage note = settledScreen().copy(*frame);
  // Around each top corner: the last rows of the arrow strip and the first of the note's body.
  const int strip = int(WindowGeometry::kArrowStripHeight);
  const QImage left = note.copy(0, strip - 6, 8, 12);
  const QImage right = note.copy(frame->width() - 8, strip - 6, 8, 12).mirrored(true, false);
  EXPECT_LT(differingPixels(left, right, 24), 3) << "the right corner is cut off";
  // The arrow stands in the icon's width: it still points at it.
  const auto tip = arrowTipOf(note);
  ASSERT_TRUE(tip) << "no arrow";
  EXPECT_GT(frame->x() + *tip, 1280 - 24) << "the arrow left the icon";
}

// The panel goes to the other end of the screen: the note shown under its icon follows it there,
// its arrow pointing into the icon again, without a click.
TEST_F(NoteWindowDesktopTest, AnAttachedNoteFollowsItsIconWhenThePanelMoves) {
  if (QStandardPaths::findExecutable("import").isEmpty()) GTEST_SKIP() << "imagemagick's import is not installed";
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  ASSERT_TRUE(test::spinUntil([&] { return trayHoldsAnIcon(); })) << "trayer never took the status icon in";
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  const QByteArray note = visibleNoteWindow();
  ASSERT_TRUE(test::spinUntil([&] { return geometryOf(note).value_or(QRect()).left() > 640; }))
      << "not under the icon at the top right";

  startTray("left");
  std::optional<QRect> panel;
  ASSERT_TRUE(test::spinUntil([&] { return (panel = trayPanel()) && panel->width() >= 16 && panel->right() < 640; }, 20000))
      << "the new panel never took the status icon in";
  std::optional<QRect> frame;
  ASSERT_TRUE(test::spinUntil([&] { return (frame = geometryOf(note)) && frame->right() < 640; }, 20000))
      << "the note stayed at " << geometryOf(note).value_or(QRect()).x() << "\n" << log().toStdString();
  EXPECT_EQ(visibleNoteWindow(), note) << "still shown";
  xdotool({"mousemove", "1275", "795"});
  const auto tip = arrowTipOf(settledScreen().copy(*frame));
  ASSERT_TRUE(tip) << "no arrow";
  EXPECT_LE(std::abs(frame->x() + *tip - panel->center().x()), 11) << "the arrow points beside the icon";
}

// A double click on the top strip of a free-standing note collapses it to that strip: its bar
// shows as it did, with nothing of the title strip drawn over the buttons.
TEST_F(NoteWindowDesktopTest, ACollapsedDetachedNoteShowsItsBarWithNothingDrawnOverIt) {
  if (QStandardPaths::findExecutable("import").isEmpty()) GTEST_SKIP() << "imagemagick's import is not installed";
  ASSERT_NO_FATAL_FAILURE(setPreferences({{"Attached", false}, {"WindowOrigin", "{400, 200}"}}));
  QTemporaryDir folder;
  // A terminal in front, so that the title strip has a name and an icon to show.
  ASSERT_FALSE(startTerminal("AlphaTerm", folder.path(), "40x10+20+500").isEmpty());
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  const QByteArray note = visibleNoteWindow();
  const auto frame = geometryOf(note);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->topLeft(), QPoint(400, 200)) << "where it was left";
  xdotool({"mousemove", "5", "795"});  // nothing of the note under the pointer
  const QImage expanded = settledScreen().copy(frame->x(), frame->y(), frame->width(), 50);

  xdotool({"mousemove", "--window", QString::fromLatin1(note), "180", "25", "click", "--repeat", "2", "--delay", "80", "1"});
  ASSERT_TRUE(test::spinUntil([&] {
    const auto now = geometryOf(note);
    return now && now->height() == 50;
  })) << log().toStdString();
  xdotool({"mousemove", "5", "795"});
  const QImage collapsed = settledScreen().copy(frame->x(), frame->y(), frame->width(), 50);
  // The gradient spreads over the lower height (a few steps of colour); a title or an icon over
  // the buttons differs by far more. The rounded corners are left out.
  const QRect inside(6, 2, frame->width() - 12, 42);
  EXPECT_LT(differingPixels(expanded.copy(inside), collapsed.copy(inside), 40), 10);

  xdotool({"mousemove", "--window", QString::fromLatin1(note), "180", "25", "click", "--repeat", "2", "--delay", "80", "1"});
  EXPECT_TRUE(test::spinUntil([&] {
    const auto now = geometryOf(note);
    return now && now->height() == 260 && now->top() == 200;
  })) << "expanded downwards again";
}

// Detached, dragged by its title strip to the top right, quit from its settings menu: the next
// run shows the note where it was left, whether the status item, the shortcut or the context
// (a note for the terminal in front, "ShowIfHasNote") shows it.
TEST_F(NoteWindowDesktopTest, ADetachedNoteComesBackWhereItWasLeftHoweverTheNextRunShowsIt) {
  if (!ApplicationRegistry().isInstalled(QLatin1String(kTerminalID))) GTEST_SKIP() << "xterm has no desktop entry";
  ASSERT_NO_FATAL_FAILURE(setPreferences({{"DebugMode", true}, {"ShortcutShowHide", "Ctrl+Alt+K"}}));
  QTemporaryDir folderDir;
  const QString folder = QDir(folderDir.path()).canonicalPath();
  const QByteArray term = startTerminal("AlphaTerm", folder, "40x10+20+500");
  ASSERT_FALSE(term.isEmpty());
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  ASSERT_TRUE(test::spinUntil([&] { return trayHoldsAnIcon(); })) << "trayer never took the status icon in";
  ASSERT_TRUE(newTerminalInFront(term, folder)) << log().toStdString();
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  xdotool({"type", "--delay", "20", "left here"});
  ASSERT_TRUE(test::spinUntil([&] { return noteTextOf(folder) == "left here"; })) << log().toStdString();

  ASSERT_TRUE(openSettingsMenuOfNoteWindow()) << "no settings menu";
  xdotool({"key", "Down", "Down", "Return"});  // "Detach"
  ASSERT_TRUE(test::spinUntil([&] { return preference("Attached") == QVariant(false); })) << log().toStdString();
  const QByteArray note = visibleNoteWindow();
  const auto start = geometryOf(note);
  ASSERT_TRUE(start);
  const QPoint target(1000, 40);
  const QPoint grip(40, start->height() - 15);  // on the title strip, clear of its mode button
  xdotool({"mousemove", "--window", QString::fromLatin1(note), QString::number(grip.x()), QString::number(grip.y()),
           "mousedown", "1"});
  for (int step = 1; step <= 10; ++step) {
    const QPoint at = start->topLeft() + grip + (target - start->topLeft()) * step / 10;
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
  }
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(test::spinUntil([&] { return geometryOf(note) && geometryOf(note)->topLeft() == target; }))
      << geometryOf(note).value_or(QRect()).x() << "," << geometryOf(note).value_or(QRect()).y();
  EXPECT_TRUE(test::spinUntil([&] { return preference("WindowOrigin") == QVariant("{1000, 40}"); }))
      << preference("WindowOrigin").toString().toStdString();

  ASSERT_TRUE(openSettingsMenuOfNoteWindow(false)) << "no settings menu";
  xdotool({"key", "Up", "Return"});  // "Quit"
  ASSERT_TRUE(apps_.front()->waitForFinished(10000)) << "Quit did not end Quillet";
  apps_.clear();

  const std::pair<const char*, std::function<void()>> ways[] = {
      {"the status item", [&] { clickStatusItem(); }},
      {"the shortcut", [&] { xdotool({"key", "ctrl+alt+k"}); }},
      {"the context", [&] {}},
  };
  for (const auto& [way, show] : ways) {
    if (way == ways[2].first) {
      ASSERT_NO_FATAL_FAILURE(setPreferences({{"ShowIfHasNote", true}}));
      xdotool({"windowactivate", "--sync", QString::fromLatin1(term)});
    }
    ASSERT_NO_FATAL_FAILURE(restartQuillet());
    show();
    QByteArray shown;
    ASSERT_TRUE(test::spinUntil([&] { return !(shown = visibleNoteWindow()).isEmpty(); })) << way << "\n" << log().toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return geometryOf(shown) && geometryOf(shown)->topLeft() == target; }))
        << way << ": at " << geometryOf(shown).value_or(QRect()).x() << "," << geometryOf(shown).value_or(QRect()).y();
    stopQuillet();
  }
}

// Vapel mode: a free-standing note is translucent while the pointer is elsewhere, also when it
// has just detached from the launcher menu or shown at the next start, before the pointer crossed it.
TEST_F(NoteWindowDesktopTest, InVapelModeADetachedNoteIsTranslucentAsSoonAsItShows) {
  ASSERT_NO_FATAL_FAILURE(setPreferences({{"Vapelmode", true}}));
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  ASSERT_TRUE(test::spinUntil([&] { return trayHoldsAnIcon(); })) << "trayer never took the status icon in";
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  const QByteArray note = visibleNoteWindow();
  xdotool({"mousemove", "5", "795"});
  EXPECT_DOUBLE_EQ(opacityOf(note), 1.0) << "opaque while attached";

  const QString owner = bus().interface()->serviceOwner(QStringLiteral("com.quilletapp.Quillet"));
  test::DBusMenuClient launcherMenu(owner, QLatin1String(DockMenuController::kLauncherEntryPath) + "/Menu", busAddress_);
  const auto layout = launcherMenu.layout();
  ASSERT_TRUE(layout) << "no launcher menu";
  const DBusMenuLayoutItem* detach = test::DBusMenuClient::find(*layout, QStringLiteral("Detach"));
  ASSERT_NE(detach, nullptr) << test::DBusMenuClient::labels(*layout).join(' ').toStdString();
  ASSERT_TRUE(launcherMenu.click(detach->id));
  ASSERT_TRUE(test::spinUntil([&] { return preference("Attached") == QVariant(false); })) << log().toStdString();
  EXPECT_EQ(visibleNoteWindow(), note) << "detached where it was";
  EXPECT_TRUE(test::spinUntil([&] { return opacityOf(note) < 0.5; })) << "detached: " << opacityOf(note);

  stopQuillet();
  ASSERT_NO_FATAL_FAILURE(restartQuillet());
  ASSERT_TRUE(showNoteWindowWithFocus()) << log().toStdString();
  const QByteArray shown = visibleNoteWindow();
  xdotool({"mousemove", "5", "795"});
  EXPECT_TRUE(test::spinUntil([&] { return opacityOf(shown) < 0.5; })) << "shown at the next start: " << opacityOf(shown);
}

}  // namespace
}  // namespace quillet
