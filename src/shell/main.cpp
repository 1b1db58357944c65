#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include "platform/desktop/SingleInstance.h"
#include "platform/log/Logger.h"
#include "platform/foundation/Resources.h"
#include "shell/AppDelegate.h"
#include "store/URLProvider.h"

int main(int argc, char** argv) {
  // Following the front window, global clicks and key grabs need X11 (XWayland under Wayland).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  QApplication::setOrganizationDomain(QStringLiteral("quilletapp.com"));
  QApplication::setDesktopFileName(QLatin1String(quillet::URLProvider::kBundleIdentifier));
  QApplication::setWindowIcon(QIcon(quillet::Resources::path(QStringLiteral("icons/com.quilletapp.Quillet.svg"))));
  QApplication::setQuitOnLastWindowClosed(false);

  quillet::SingleInstance instance;
  if (instance.claim() == quillet::SingleInstance::Role::HandedOver) return 0;

  const QString storage = quillet::URLProvider::appStorageURL().toLocalFile();
  if (!QDir().mkpath(storage)) QLOG_ERROR("cannot create the storage folder {}", storage);
  QLOG_INFO("Quillet {} starting; storage folder {}", QUILLET_VERSION, storage);

  quillet::AppDelegate delegate;
  instance.setActivationHandler([&delegate] { delegate.handleSecondStart(); });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.applicationWillTerminate(); });
  // Launching has finished once the event loop runs.
  QTimer::singleShot(0, [&delegate] { delegate.applicationDidFinishLaunching(); });
  return app.exec();
}
