#pragma once

// Quillet itself on a private X server with a tray host, its own session bus and private folders;
// terminals, xdotool and the files and store it writes are what the tests look at.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "e2e/PrivateFolders.h"
#include "e2e/XvfbSession.h"
#include "notewindow/ButtonBarView.h"
#include "notewindow/QuilletView.h"
#include "notewindow/WindowGeometry.h"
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

class QuilletDesktopFixture : public ::testing::Test {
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
    // As a desktop's panel does, it keeps its strip of the screen out of the work area.
    startTray("right");
  }
  // trayer's panel at the top edge, aligned "left", "center" or "right"; a panel already there goes.
  void startTray(const QString& align) {
    if (tray_) {
      tray_->kill();
      tray_->waitForFinished(3000);
    }
    tray_ = session_->start("trayer", {"--edge", "top", "--align", align, "--widthtype", "request", "--height", "22",
                                       "--SetDockType", "true", "--SetPartialStrut", "true", "--expand", "false"});
  }
  void TearDown() override {
    stopQuillet();
    session_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e"));
    if (bus_) {
      bus_->kill();
      bus_->waitForFinished(3000);
    }
  }

  // Ends every Quillet the test started, as a crash would.
  void stopQuillet() {
    for (auto& app : apps_) {
      app->kill();
      app->waitForFinished(3000);
    }
    apps_.clear();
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
  // Starts Quillet. At a first launch it returns once the about window it shows by itself is on
  // the screen: mapped later, it would take the focus from a window the test has put in front.
  QProcess* startQuillet() {
    const auto defaults = PropertyList::readDictionary(scratch_.filePath("config/com.quilletapp.Quillet.plist"));
    const bool firstLaunch = !defaults || !defaults->value(QStringLiteral("HasBeenLaunched")).toBool();
    auto app = std::make_unique<QProcess>();
    app->setProcessEnvironment(appEnvironment());
    app->setStandardOutputFile(scratch_.filePath("quillet.log"), QIODevice::Append);
    app->setStandardErrorFile(scratch_.filePath("quillet.log"), QIODevice::Append);
    app->start(QStringLiteral(QUILLET_APP), {});
    app->waitForStarted();
    apps_.push_back(std::move(app));
    if (firstLaunch && !test::spinUntil([&] { return !visibleAboutWindow().isEmpty(); }, 30000))
      ADD_FAILURE() << "the first launch showed no about window\n" << log().toStdString();
    return apps_.back().get();
  }
  // Starts Quillet in debug mode, in which the log says which document each retrieval found (what
  // the tests wait on), and returns once its scripts are in place.
  void startQuilletInDebugMode() {
    ASSERT_TRUE(PropertyList::writeDictionary(scratch_.filePath("config/com.quilletapp.Quillet.plist"),
                                              {{QStringLiteral("DebugMode"), true}}));
    startQuillet();
    ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  }
  QByteArray visibleAboutWindow() {
    return session_->run("xdotool", {"search", "--onlyvisible", "--name", "^About Quillet$"}).split('\n').value(0);
  }
  QString log() const { return QString::fromUtf8(test::readFile(scratch_.filePath("quillet.log"))); }
  // The visible windows of the note window's title; the first one's geometry.
  QByteArray visibleNoteWindow() {
    return session_->run("xdotool", {"search", "--onlyvisible", "--name", "^Quillet$"}).split('\n').value(0);
  }
  // Where trayer's panel is on the screen.
  std::optional<QRect> trayPanel() {
    const QString tree = QString::fromUtf8(session_->run("xwininfo", {"-root", "-tree"}));
    const auto m =
        QRegularExpression(R"re("panel": \("panel" "trayer"\)\s+(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+))re").match(tree);
    if (!m.hasMatch()) return std::nullopt;
    return QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
  }
  // Whether trayer's panel has taken an icon in: it grows from its empty width as icons embed.
  bool trayHoldsAnIcon() {
    const auto panel = trayPanel();
    // Also at its place: trayer grows the panel before it moves it to the right edge.
    return panel && panel->width() >= 16 && panel->x() > 1280 / 2;
  }
  std::optional<QRect> geometryOf(const QByteArray& window) {
    const QString text = QString::fromUtf8(session_->run("xdotool", {"getwindowgeometry", window}));
    const auto m = QRegularExpression(R"(Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+))",
                                      QRegularExpression::DotMatchesEverythingOption)
                       .match(text);
    if (!m.hasMatch()) return std::nullopt;
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
  }

  // The middle of the settings button of the note window, attached (under the arrow) or not, in
  // the window's coordinates.
  static QPoint settingsButtonOfNoteWindow(QSize window, bool attached) {
    const QRect note = WindowGeometry::noteViewRect(QSizeF(window), attached).toRect();
    const QRect bar = QuilletView::frames(note.size()).buttonBar;
    const QRect button = ButtonBarView::buttonFrames(bar.size())[5];
    return note.topLeft() + bar.topLeft() + button.center();
  }

  // How many windows of Quillet are shown: a menu that opens is one more.
  int visibleWindowsOfQuillet() {
    const auto lines = session_->run("xdotool", {"search", "--onlyvisible", "--classname", "^quillet$"}).split('\n');
    return int(std::count_if(lines.begin(), lines.end(), [](const QByteArray& line) { return !line.trimmed().isEmpty(); }));
  }

  // Clicks the settings button of the shown note window; true once its menu is open.
  bool openSettingsMenuOfNoteWindow(bool attached = true) {
    const QByteArray note = visibleNoteWindow();
    const auto frame = geometryOf(note);
    if (!frame) return false;
    const QPoint gear = settingsButtonOfNoteWindow(frame->size(), attached);
    const int windowsBefore = visibleWindowsOfQuillet();
    int code = -1;
    session_->run("xdotool", {"mousemove", "--window", QString::fromLatin1(note), QString::number(gear.x()),
                              QString::number(gear.y()), "click", "1"}, &code);
    // Keys go to the menu only once it is there; before, they would be typed into the note.
    return code == 0 && test::spinUntil([&] { return visibleWindowsOfQuillet() > windowsBefore; });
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
  // Waits until Quillet has taken a terminal just started as the context. A new window is normally
  // in front as soon as it is mapped, but a window manager under load may leave the focus where it
  // was: then it is brought to the front.
  bool newTerminalInFront(const QByteArray& terminal, const QString& folder) {
    if (test::spinUntil([&] { return retrievalsOf(folder) > 0; }, 3000)) return true;
    session_->run("xdotool", {"windowactivate", "--sync", QString::fromLatin1(terminal)});
    return test::spinUntil([&] { return retrievalsOf(folder) > 0; }, 20000);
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
  QProcess* tray_ = nullptr;  // owned by the session
  QTemporaryDir scratch_;
  std::vector<std::unique_ptr<QProcess>> apps_;
};

}  // namespace quillet
