/*
 * Backs the tests with file helpers and with objects that hold a condition for as long as they
 * live. The folder getters read the environment on each call, so they follow the test main when it
 * changes folders before a test. The two recorders install callbacks that capture `this`, and
 * their destructors take those callbacks away again.
 */
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/log/Logger.h"

namespace quillet::test {

QString homeDir() { return qEnvironmentVariable("HOME"); }
QString configDir() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
QString dataDir() { return qEnvironmentVariable("XDG_DATA_HOME"); }
QString fixturePath(const QString& relative) { return QStringLiteral(QUILLET_TEST_FIXTURES "/") + relative; }

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Creates missing parent folders first. A failed ASSERT_TRUE returns from this function alone, so
// the test is marked failed but its caller runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// ReadWrite keeps the contents, which WriteOnly by itself would truncate.
void setModified(const QString& path, const QDateTime& when) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

RecordingObserver::RecordingObserver(NotificationCenter& center, const QStringList& names) : center_(center) {
  for (const QString& name : names) {
    center_.addObserver(name, this, [this](const Notification& n) {
      names_.push_back(n.name);
      notifications_.push_back(n);
    });
  }
}

RecordingObserver::~RecordingObserver() { center_.removeObserver(this); }

void RecordingObserver::clear() {
  names_.clear();
  notifications_.clear();
}

LogCapture::LogCapture() {
  Logger::setCaptureForTesting([this](const std::string&, const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { Logger::setCaptureForTesting(nullptr); }

bool LogCapture::contains(const std::string& fragment) const {
  for (const auto& line : lines_) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

std::string binaryPlist(plist_t root) {
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bin, &length);
  // Copied before the buffer is freed; a null buffer gives an empty string.
  std::string out(bin ? bin : "", bin ? length : 0);
  plist_to_bin_free(bin);
  plist_free(root);
  return out;
}

PlantedFifo::PlantedFifo(const QString& path, int releaseAfterMs) : path_(QFile::encodeName(path)) {
  planted_ = ::mkfifo(path_.constData(), 0600) == 0;
  if (!planted_) return;
  releaser_ = std::thread([this, releaseAfterMs] {
    const auto release = std::chrono::steady_clock::now() + std::chrono::milliseconds(releaseAfterMs);
    while (!stop_) {
      // Waits in 10 ms slices so that the destructor's join need not sit out the delay: with 2000
      // ms set, a stop after 50 ms is noticed at about 60.
      if (std::chrono::steady_clock::now() < release) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      // Only once a reader is there does a non-blocking open for writing succeed.
      const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        opened_ = true;
        ::close(fd);
      }
      // Goes on until stopped, so a late or second reader gets its end of file too.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

PlantedFifo::~PlantedFifo() {
  stop_ = true;
  // No thread was started if mkfifo failed, hence the check.
  if (releaser_.joinable()) releaser_.join();
}

AsOrdinaryUser::AsOrdinaryUser() : root_(::geteuid() == 0) {
  // Linux keeps this identity per thread, so the object must end on the thread that made it.
  if (root_) ::setfsuid(65534);
}

AsOrdinaryUser::~AsOrdinaryUser() {
  if (root_) ::setfsuid(0);
}

}  // namespace quillet::test
