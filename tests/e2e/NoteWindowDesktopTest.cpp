// Quillet itself on a private X server with a tray host: the status item, the note window under it,
// the hand-over of a second start (also while a message of the start is up), the window following
// clicks and the terminal in front, and the whole note loop of two terminals: typed, stored, brought
// back and emptied away.
#include "e2e/QuilletDesktopFixture.h"

namespace quillet {
namespace {

class NoteWindowDesktopTest : public QuilletDesktopFixture {};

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
  // Debug mode has the log say which document each retrieval found: the test waits on that.
  ASSERT_TRUE(PropertyList::writeDictionary(scratch_.filePath("config/com.quilletapp.Quillet.plist"),
                                            {{QStringLiteral("DebugMode"), true}}));
  startQuillet();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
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

}  // namespace
}  // namespace quillet
