#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/desktop/SingleInstance.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PrivateFolder.h"
#include "platform/log/Logger.h"
#include "platform/foundation/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/StoreStartupCheck.h"
#include "store/URLProvider.h"

namespace {

// Platforms that draw nowhere: a message box there would wait for a click that never comes.
bool hasScreen() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void say(const QString& text) {
  std::fprintf(stderr, "Quillet: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

void show(const QString& text, QMessageBox::Icon icon) {
  if (!hasScreen()) return;
  QMessageBox box(icon, QStringLiteral("Quillet"), text, QMessageBox::Ok);
  box.exec();
}

// What the user must know before Quillet can run: on standard error, and on screen.
void tell(const QString& text, QMessageBox::Icon icon = QMessageBox::Warning) {
  say(text);
  show(text, icon);
}

// What the user should know while the start goes on: shown without waiting for an answer, so that
// the note window and a second start's hand-over work while it is up.
void inform(const QString& text) {
  say(text);
  if (!hasScreen()) return;
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillet"), text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

bool askToRetry(const QString& text) {
  say(text);
  if (!hasScreen()) return false;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillet"), text);
  QPushButton* retry = box.addButton(QStringLiteral("Try Again"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
  box.setDefaultButton(retry);
  box.exec();
  return box.clickedButton() == retry;
}

void nameApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
  QCoreApplication::setOrganizationDomain(QStringLiteral("quilletapp.com"));
}

QString lockFile(const QString& storage) { return quillet::SingleInstance::lockFilePath(storage); }

// A start while Quillet runs only asks it to come forward: that needs no screen, so it is done
// before the GUI application (and its connection to the display) is built.
std::optional<quillet::SingleInstance::Role> handOverWithoutScreen(int argc, char** argv) {
  QCoreApplication core(argc, argv);
  nameApplication();
  const QString storage = quillet::URLProvider::appStorageURL().toLocalFile();
  if (!quillet::SingleInstance::isHeldElsewhere(lockFile(storage))) return std::nullopt;
  quillet::SingleInstance instance(QString::fromLatin1(quillet::SingleInstance::kServiceName),
                                   QDBusConnection::sessionBus(), lockFile(storage));
  const auto role = instance.claim();
  // The holder ended meanwhile and this start took its place: it lets go again, and starts
  // as the first one, with its screen.
  if (role == quillet::SingleInstance::Role::First || role == quillet::SingleInstance::Role::NoBus) return std::nullopt;
  return role;
}

constexpr const char* kHelp =
    "Usage: quillet [--help | --version]\n"
    "\n"
    "Quillet keeps a note beside the application or document in front of you. It runs once per user:\n"
    "starting it again brings the running Quillet's note window forward.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "  -v, --version  print the version and exit\n"
    "\n"
    "The log goes to standard error and, once Quillet has started, to the system log:\n"
    "  journalctl -t quillet\n";

// --help and --version are answered here and nothing else is done: no start, no hand-over to a
// running Quillet. The exit code when answered.
std::optional<int> answerCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--version" || argument == "-v") {
      std::printf("Quillet %s\n", QUILLET_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = answerCommandLine(argc, argv)) return *answered;
  // Before anything asks for a per-user folder: without HOME they would all lie under "/".
  const bool hasHome = quillet::HomeFolder::exportToEnvironment();
  const QString noHome = QStringLiteral(
      "Quillet cannot start: this user has no home folder (HOME is not set, and the password database names none), "
      "so there is nowhere to keep notes. Set HOME and start Quillet again.");
  // Said before the application object is made, which ends the process when there is no display.
  if (!hasHome) say(noHome);
  // Following the front window, global clicks and key grabs need X11 (XWayland under Wayland).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  const auto earlyRole = hasHome ? handOverWithoutScreen(argc, argv) : std::nullopt;
  if (earlyRole == quillet::SingleInstance::Role::HandedOver) return 0;
  QApplication app(argc, argv);
  nameApplication();
  QApplication::setDesktopFileName(QLatin1String(quillet::URLProvider::kBundleIdentifier));
  QApplication::setWindowIcon(QIcon(quillet::Resources::path(QStringLiteral("icons/com.quilletapp.Quillet.svg"))));
  QApplication::setQuitOnLastWindowClosed(false);

  if (!hasHome) {
    show(noHome, QMessageBox::Critical);
    return 1;
  }
  const QString storage = quillet::URLProvider::appStorageURL().toLocalFile();
  if (!quillet::PrivateFolder::make(storage)) QLOG_ERROR("cannot create the storage folder {}", storage);

  quillet::SingleInstance instance(QString::fromLatin1(quillet::SingleInstance::kServiceName),
                                   QDBusConnection::sessionBus(), lockFile(storage));
  // Found running but not answering: said on screen now, without asking again.
  switch (earlyRole ? *earlyRole : instance.claim()) {
    case quillet::SingleInstance::Role::HandedOver:
      return 0;
    case quillet::SingleInstance::Role::AlreadyRunning:
      tell(QStringLiteral("Quillet already runs. Without a session bus this start cannot bring it forward; use its "
                          "status icon instead."),
           QMessageBox::Information);
      return 1;
    case quillet::SingleInstance::Role::First:
    case quillet::SingleInstance::Role::NoBus:
      break;
  }
  QLOG_INFO("Quillet {} starting; storage folder {}", QUILLET_VERSION, storage);
  quillet::PrivateFolder::tighten(storage);

  quillet::StoreStartupCheck storeCheck({&askToRetry, [](const QString& text) { tell(text); }, &inform});
  if (!storeCheck.run()) return 1;
  // Held for the whole run, so every part of the application shares this one opening.
  const auto store = storeCheck.store();

  quillet::AppDelegate delegate;
  instance.setActivationHandler([&delegate] { delegate.handleSecondStart(); });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.applicationWillTerminate(); });
  // Launching has finished once the event loop runs.
  QTimer::singleShot(0, [&delegate] { delegate.applicationDidFinishLaunching(); });
  return app.exec();
}
