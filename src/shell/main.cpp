#include <QApplication>
#include <QDir>

#include "platform/log/Logger.h"
#include "store/PreferencesManager.h"
#include "store/URLProvider.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  QApplication::setOrganizationDomain(QStringLiteral("quilletapp.com"));
  QApplication::setQuitOnLastWindowClosed(false);

  quillet::Logger::addSystemLogDestination();
  const QString storage = quillet::URLProvider::appStorageURL().toLocalFile();
  if (!QDir().mkpath(storage)) QLOG_ERROR("cannot create the storage folder {}", storage);
  quillet::PreferencesManager::shared();
  QLOG_INFO("Quillet {} started; storage folder {}", QUILLET_VERSION, storage);
  return app.exec();
}
