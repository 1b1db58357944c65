// Quillet itself on a private X server with a tray host: the status item, the note window under it,
// the hand-over of a second start, the window following clicks and the terminal in front, and the
// whole note loop of two terminals: typed, stored, brought back and emptied away.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "e2e/PrivateFolders.h"
#include "e2e/XvfbSession.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StrictURL.h"
#include "platform/plist/KeyedURLArchive.h"
#include "platform/store/ObjectStore.h"
#include "platform/text/RTFD.h"
#include "store/Quillet.h"
#include "store/QuilletManager.h"
#include "store/RecordStore.h"
#include "store/URLtoPathConverter.h"

namespace quillet {
namespace {

class NoteWindowDesktopTest : public ::testing::Test {
 protected:
  static constexpr const char* kTerminalID = "debian-xterm";

  void SetUp() override {
    for (const char* tool : {"trayer", "xterm", "xdotool", "dbus-daemon"}) {
      if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    }
    if (!startBus()) GTEST_SKIP() << "no session bus of its own could be started";
    session_ = std::make_unique<test::XvfbSession>();
    if (!session_->isRunning()) GTEST_SKIP() << session_->skipReason().toStdString();
    test::makePrivateFolders(scratch_.path());
    session_->start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "22",
                               "--SetDockType", "true", "--expand", "false"});
  }
  void TearDown() override {
    for (auto& app : apps_) {
      app->kill();
      app->waitForFinished(3000);
    }
    apps_.clear();
    session_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e"));
    if (bus_) {
      bus_->kill();
      bus_->waitForFinished(3000);
    }
  }

  // A session bus of the test's own: the tests run side by side, and each one's second start
  // must find its own first instance, not another test's.
  bool startBus() {
    bus_ = test::startSessionBus(&busAddress_);
    return bus_ && QDBusConnection::connectToBus(busAddress_, QStringLiteral("e2e")).isConnected();
  }
  QDBusConnection bus() const { return QDBusConnection(QStringLiteral("e2e")); }

  QProcessEnvironment appEnvironment() const {
    QProcessEnvironment env = session_->applicationEnvironment(scratch_.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    return env;
  }
  QProcess* startQuillet() {
    auto app = std::make_unique<QProcess>();
    app->setProcessEnvironment(appEnvironment());
    app->setStandardOutputFile(scratch_.filePath("quillet.log"), QIODevice::Append);
    app->setStandardErrorFile(scratch_.filePath("quillet.log"), QIODevice::Append);
    app->start(QStringLiteral(QUILLET_APP), {});
    app->waitForStarted();
    apps_.push_back(std::move(app));
    return apps_.back().get();
  }
  QString log() const { return QString::fromUtf8(test::readFile(scratch_.filePath("quillet.log"))); }
  // The visible windows of the note window's title; the first one's geometry.
  QByteArray visibleNoteWindow() {
    return session_->run("xdotool", {"search", "--onlyvisible", "--name", "^Quillet$"}).split('\n').value(0);
  }
  // Whether trayer's panel has taken an icon in: it grows from its empty width as icons embed.
  bool trayHoldsAnIcon() {
    const QString tree = QString::fromUtf8(session_->run("xwininfo", {"-root", "-tree"}));
    // Also at its place: trayer grows the panel before it moves it to the right edge.
    const auto m =
        QRegularExpression(R"re("panel": \("panel" "trayer"\)\s+(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+))re").match(tree);
    return m.hasMatch() && m.captured(1).toInt() >= 16 && m.captured(3).toInt() > 1280 / 2;
  }
  std::optional<QRect> geometryOf(const QByteArray& window) {
    const QString text = QString::fromUtf8(session_->run("xdotool", {"getwindowgeometry", window}));
    const auto m = QRegularExpression(R"(Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+))",
                                      QRegularExpression::DotMatchesEverythingOption)
                       .match(text);
    if (!m.hasMatch()) return std::nullopt;
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
  }

  // A short xdotool command that must succeed.
  void xdotool(const QStringList& arguments) {
    int code = -1;
    session_->run("xdotool", arguments, &code);
    ASSERT_EQ(code, 0) << arguments.join(' ').toStdString();
  }
  QByteArray focusedWindow() { return session_->run("xdotool", {"getwindowfocus"}); }
  // An xterm of its own class whose program waits in `folder`; its window once mapped.
  // The terminals lie side by side, so that a click meant for one reaches it.
  QByteArray startTerminal(const QString& cls, const QString& folder, const QString& geometry) {
    session_->start("xterm", {"-class", cls, "-geometry", geometry, "-e", "sleep", "120"}, folder);
    return session_->run("xdotool", {"search", "--sync", "--onlyvisible", "--class", cls}).split('\n').value(0);
  }
  // How often the application's script has answered `folder` (the log says so in debug mode).
  int retrievalsOf(const QString& folder, const char* app = kTerminalID) const {
    return int(log().count(QStringLiteral("Retrieved docID %1 for %2").arg(folder, QLatin1String(app))));
  }
  // Brings the window to the front and waits until Quillet has taken its folder as the context.
  bool bringToFront(const QByteArray& terminal, const QString& folder, const char* app = kTerminalID) {
    const int before = retrievalsOf(folder, app);
    int code = -1;
    session_->run("xdotool", {"windowactivate", "--sync", QString::fromLatin1(terminal)}, &code);
    return code == 0 && test::spinUntil([&] { return retrievalsOf(folder, app) > before; });
  }
  // A second start brings the note window forward with the keyboard focus in it.
  bool showNoteWindowWithFocus() {
    QProcess* second = startQuillet();
    if (!second->waitForFinished(10000) || second->exitCode() != 0) return false;
    QByteArray note;
    return test::spinUntil([&] { return !(note = visibleNoteWindow()).isEmpty() && focusedWindow() == note; });
  }

  QString storage() const { return scratch_.filePath("data/com.quilletapp.Quillet"); }
  // The note file of a terminal folder's document note: under the application's folder, named
  // as the store names document notes.
  QString noteFileOf(const QString& folder, const char* app = kTerminalID) const {
    const QDir notes(storage() + "/Quillets");
    const QString relative = URLtoPathConverter::hierarchalStringFor(QLatin1String(app), folder) + ".rtfd";
    for (const QString& app : notes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      const QString path = notes.filePath(app) + "/" + relative;
      if (QFileInfo::exists(path)) return path;
    }
    return {};
  }
  QString noteTextOf(const QString& folder, const char* app = kTerminalID) const {
    const QString path = noteFileOf(folder, app);
    return path.isEmpty() ? QString() : RTFD::plainTextOfFile(path).trimmed();
  }
  // The stored records of (application, document), read from the application's database file.
  int recordsOf(const QString& appID, const QString& docID) const {
    auto store = ObjectStore::openReadOnly(storage() + "/default.sqlite", RecordStore::schemas());
    if (!store) return -1;
    int found = 0;
    for (const auto& note : store->objects<Quillet>()) found += note->appBundleID() == appID && note->docID() == docID;
    return found;
  }
  // The badge list of the application group, decoded.
  QStringList badgeURLs() const {
    const auto dict = PropertyList::readDictionary(scratch_.filePath("config/group.com.quilletapp.plist"));
    if (!dict) return {};
    const auto urls =
        KeyedURLArchive::decode(dict->value(QLatin1String(QuilletManager::finderURLsKey)).toByteArray().toStdString());
    QStringList out;
    for (const std::string& url : urls.value_or(std::vector<std::string>{})) out << QString::fromStdString(url);
    return out;
  }
  static QString badgeOf(const QString& folder) { return StrictURL::fileURLWithPath(folder).value_or(QUrl()).toString(); }

  std::unique_ptr<QProcess> bus_;
  QString busAddress_;
  std::unique_ptr<test::XvfbSession> session_;
  QTemporaryDir scratch_;
  std::vector<std::unique_ptr<QProcess>> apps_;
};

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
