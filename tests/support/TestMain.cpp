// The main of every test program: private HOME and XDG folders, then the Qt application object.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string makeTempRoot() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillet-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = makeTempRoot();
  const auto folder = [&](const char* name) {
    const std::string path = root + "/" + name;
    QDir().mkpath(QString::fromStdString(path));
    return path;
  };
  ::setenv("HOME", folder("home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", folder("config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", folder("data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", folder("cache").c_str(), 1);
  ::setenv("XDG_STATE_HOME", folder("state").c_str(), 1);
  const std::string runtime = folder("runtime");
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  QApplication::setOrganizationDomain(QStringLiteral("quilletapp.com"));
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!std::getenv("QUILLET_KEEP_TEST_FILES")) QDir(QString::fromStdString(root)).removeRecursively();
  return result;
}
