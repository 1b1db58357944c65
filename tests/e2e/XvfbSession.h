#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdlib>
#include <xcb/xcb.h>

#include "e2e/PrivateFolders.h"
#include <memory>
#include <utility>
#include <vector>

namespace quillet::test {

// Header-only: the test programs are built from *Test.cpp files alone.
// A private X server (Xvfb on a free display) with the openbox window manager, for tests of the
// X11 back-ends. Everything it started is stopped by process id when it goes.
class XvfbSession {
 public:
  XvfbSession();
  ~XvfbSession();

  // False (with the reason in skipReason) when Xvfb or openbox is not installed or did not start.
  bool isRunning() const { return !display_.isEmpty(); }
  const QString& skipReason() const { return skipReason_; }
  // ":N"
  const QString& display() const { return display_; }
  QProcessEnvironment environment() const;
  // This display's environment for a Quillet process whose home, XDG folders and runtime folder
  // lie under `scratch` (made here), on the xcb platform.
  QProcessEnvironment applicationEnvironment(const QString& scratch) const;

  // Starts a program on this display; it is stopped with the session.
  QProcess* start(const QString& program, const QStringList& arguments, const QString& workingFolder = QString());
  // Runs a short command to its end; its standard output, trimmed.
  QByteArray run(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

 private:
  std::unique_ptr<QProcess> xvfb_;
  std::vector<std::unique_ptr<QProcess>> children_;
  QString display_;
  QString skipReason_;
};

namespace detail {

// Whether a window manager has announced itself on the display.
inline bool windowManagerRunning(const QString& display) {
  xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  bool running = false;
  if (c && !xcb_connection_has_error(c)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
      xcb_get_property_reply_t* prop =
          xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      running = prop && xcb_get_property_value_length(prop) == 4;
      std::free(prop);
    }
    std::free(atom);
  }
  if (c) xcb_disconnect(c);
  return running;
}

}  // namespace detail

inline XvfbSession::XvfbSession() {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (xvfb.isEmpty() || openbox.isEmpty()) {
    skipReason_ = QStringLiteral("Xvfb or openbox is not installed");
    return;
  }
  // Now and then, with many servers starting and stopping side by side, a new server's display
  // cannot be opened (an old server's clean-up can take the socket of a new one on the same number),
  // so the window manager never announces itself: the whole start gets a few tries.
  QString said;
  for (int attempt = 0; attempt < 3; ++attempt) {
    xvfb_ = std::make_unique<QProcess>();
    xvfb_->setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    QByteArray number;
    QDeadlineTimer deadline(10000);
    while (!number.contains('\n') && !deadline.hasExpired() && xvfb_->state() != QProcess::NotRunning) {
      xvfb_->waitForReadyRead(100);
      number += xvfb_->readAllStandardOutput();
    }
    if (!number.contains('\n')) {
      skipReason_ = QStringLiteral("Xvfb did not start");
      return;
    }
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    display_ = display;
    auto manager = std::make_unique<QProcess>();
    manager->setProcessEnvironment(environment());
    // What it says goes to a file, read only when it failed: a pipe nobody empties could stop it.
    const QString output = QDir::temp().filePath(
        QStringLiteral("quillet-openbox-%1-%2.log").arg(QString::fromLatin1(number.trimmed())).arg(QCoreApplication::applicationPid()));
    manager->setStandardOutputFile(output);
    manager->setStandardErrorFile(output, QIODevice::Append);
    manager->start(openbox, {QStringLiteral("--sm-disable")});
    manager->waitForStarted();
    // On a loaded machine the window manager can take a while; without it nothing can be activated.
    QDeadlineTimer managerDeadline(15000);
    while (!detail::windowManagerRunning(display) && !managerDeadline.hasExpired() &&
           manager->state() != QProcess::NotRunning)
      QThread::msleep(50);
    const bool running = detail::windowManagerRunning(display);
    if (running) {
      QFile::remove(output);  // it keeps writing to the file it has open, if anything
      children_.push_back(std::move(manager));
      return;
    }
    manager->kill();
    manager->waitForFinished(3000);
    QFile log(output);
    if (log.open(QIODevice::ReadOnly)) said = QString::fromLocal8Bit(log.readAll()).trimmed().right(300);
    QFile::remove(output);
    xvfb_->terminate();
    if (!xvfb_->waitForFinished(3000)) {
      xvfb_->kill();
      xvfb_->waitForFinished(3000);
    }
    xvfb_.reset();
    display_.clear();
  }
  skipReason_ = QStringLiteral("openbox did not start in three tries (it said: %1)").arg(said);
}

inline XvfbSession::~XvfbSession() {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    (*it)->kill();
    (*it)->waitForFinished(3000);
  }
  if (xvfb_) {
    xvfb_->terminate();
    if (!xvfb_->waitForFinished(3000)) {
      xvfb_->kill();
      xvfb_->waitForFinished(3000);
    }
  }
}

inline QProcessEnvironment XvfbSession::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  return env;
}

inline QProcessEnvironment XvfbSession::applicationEnvironment(const QString& scratch) const {
  makePrivateFolders(scratch);
  QProcessEnvironment env = environment();
  usePrivateFolders(env, scratch);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return env;
}

inline QProcess* XvfbSession::start(const QString& program, const QStringList& arguments, const QString& workingFolder) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(environment());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  if (!workingFolder.isEmpty()) process->setWorkingDirectory(workingFolder);
  process->start(program, arguments);
  process->waitForStarted();
  children_.push_back(std::move(process));
  return children_.back().get();
}

// A session bus of the caller's own (the tests run side by side), stopped by the caller; its
// address goes to `address`. Null when no bus could be started.
inline std::unique_ptr<QProcess> startSessionBus(QString* address) {
  auto bus = std::make_unique<QProcess>();
  bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                             QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
  if (!bus->waitForStarted()) return nullptr;
  QByteArray printed;
  QDeadlineTimer deadline(10000);
  while (!printed.contains('\n') && !deadline.hasExpired() && bus->state() == QProcess::Running) {
    bus->waitForReadyRead(100);
    printed += bus->readAllStandardOutput();
  }
  *address = QString::fromUtf8(printed).trimmed();
  if (address->isEmpty()) {
    bus->kill();
    bus->waitForFinished(3000);
    return nullptr;
  }
  return bus;
}

inline QByteArray XvfbSession::run(const QString& program, const QStringList& arguments, int* exitCode) {
  QProcess process;
  process.setProcessEnvironment(environment());
  process.start(program, arguments);
  process.waitForFinished(15000);
  if (exitCode) *exitCode = process.exitCode();
  return process.readAllStandardOutput().trimmed();
}

}  // namespace quillet::test
