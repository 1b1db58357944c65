// Quillet itself on a private X server with a tray host: the status item, the note window under it,
// the hand-over of a second start, and the window following clicks and the terminal in front.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "context/ContextHarness.h"
#include "e2e/XvfbSession.h"

namespace quillet {
namespace {

class NoteWindowDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"trayer", "xterm", "xdotool"}) {
      if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    }
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("com.quilletapp.Quillet"))) {
      GTEST_SKIP() << "another Quillet runs on this bus";
    }
    session_ = std::make_unique<test::XvfbSession>();
    if (!session_->isRunning()) GTEST_SKIP() << session_->skipReason().toStdString();
    for (const char* folder : {"home", "config", "data", "cache", "runtime"}) QDir(scratch_.path()).mkpath(folder);
    QFile::setPermissions(scratch_.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);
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
  }

  QProcessEnvironment appEnvironment() const {
    QProcessEnvironment env = session_->environment();
    env.insert("HOME", scratch_.filePath("home"));
    env.insert("XDG_CONFIG_HOME", scratch_.filePath("config"));
    env.insert("XDG_DATA_HOME", scratch_.filePath("data"));
    env.insert("XDG_CACHE_HOME", scratch_.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", scratch_.filePath("runtime"));
    env.insert("QT_QPA_PLATFORM", "xcb");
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
  std::optional<QRect> geometryOf(const QByteArray& window) {
    const QString text = QString::fromUtf8(session_->run("xdotool", {"getwindowgeometry", window}));
    const auto m = QRegularExpression(R"(Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+))",
                                      QRegularExpression::DotMatchesEverythingOption)
                       .match(text);
    if (!m.hasMatch()) return std::nullopt;
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
  }

  std::unique_ptr<test::XvfbSession> session_;
  QTemporaryDir scratch_;
  std::vector<std::unique_ptr<QProcess>> apps_;
};

TEST_F(NoteWindowDesktopTest, ASecondStartOpensTheNoteWindowUnderTheTrayAndAClickElsewhereHidesIt) {
  startQuillet();
  auto* bus = QDBusConnection::sessionBus().interface();
  ASSERT_TRUE(test::spinUntil([&] { return bus->isServiceRegistered(QStringLiteral("com.quilletapp.Quillet")); }))
      << log().toStdString();
  ASSERT_TRUE(test::spinUntil([&] { return log().contains("installing"); })) << log().toStdString();
  EXPECT_TRUE(visibleNoteWindow().isEmpty()) << "the note window starts hidden";
  EXPECT_FALSE(log().contains("no system tray")) << "trayer hosts the status item";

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

}  // namespace
}  // namespace quillet
