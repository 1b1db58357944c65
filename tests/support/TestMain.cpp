// The main of every test program: private HOME and XDG folders for each test, then the Qt
// application object. Each test gets folders of its own, so that a test binary run as one process
// behaves as when ctest runs every test in a process of its own.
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

// Points HOME and the XDG folders at fresh, empty folders under `root`.
void usePrivateFolders(const std::string& root) {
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
}

// Gives every test its own folders. The folders of earlier tests stay until the process ends: a
// shared instance made by an earlier test may still write into them.
class PrivateFoldersPerTest : public ::testing::EmptyTestEventListener {
 public:
  explicit PrivateFoldersPerTest(std::string root) : root_(std::move(root)) {}
  void OnTestStart(const ::testing::TestInfo&) override { usePrivateFolders(root_ + "/" + std::to_string(++count_)); }

 private:
  std::string root_;
  int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string root = makeTempRoot();
  // The application object and anything made before the first test see folders of their own too.
  usePrivateFolders(root + "/0");
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillet"));
  QApplication::setOrganizationDomain(QStringLiteral("quilletapp.com"));
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateFoldersPerTest(root));
  const int result = RUN_ALL_TESTS();
  if (!std::getenv("QUILLET_KEEP_TEST_FILES")) QDir(QString::fromStdString(root)).removeRecursively();
  return result;
}
