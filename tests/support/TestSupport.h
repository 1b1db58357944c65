#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace quillet::test {

// The private folders the test main made for this process.
QString homeDir();
QString configDir();  // $XDG_CONFIG_HOME
QString dataDir();    // $XDG_DATA_HOME
QString fixturePath(const QString& relative);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Gives the file the modification time `when`: one long past is settled, for what keeps a file's
// contents until its stamp changes.
void setModified(const QString& path, const QDateTime& when);

// The binary property list libplist writes of `root`, which it frees.
std::string binaryPlist(plist_t root);

// A named pipe at `path`, for readers that must never wait on one. A reader that does open it for
// reading blocks until a writer comes; after `release` a writer comes and goes, so that such a reader
// gets an end of file and the test fails instead of hanging.
class PlantedFifo {
 public:
  explicit PlantedFifo(const QString& path, int releaseAfterMs = 2000);
  ~PlantedFifo();
  bool isPlanted() const { return planted_; }
  // Whether a reader had it open once the release began.
  bool opened() const { return opened_; }

 private:
  QByteArray path_;
  bool planted_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> opened_{false};
  std::thread releaser_;
};

// Root reads every file: while this lives, the calling thread opens files under the file-system
// identity of an ordinary user (nobody), as long as the folders let that user pass.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser();
  ~AsOrdinaryUser();
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  bool root_;
};

// Records the names (and objects) posted to a notification center, in order.
class RecordingObserver {
 public:
  explicit RecordingObserver(NotificationCenter& center, const QStringList& names);
  ~RecordingObserver();
  const QStringList& names() const { return names_; }
  const std::vector<Notification>& notifications() const { return notifications_; }
  void clear();

 private:
  NotificationCenter& center_;
  QStringList names_;
  std::vector<Notification> notifications_;
};

// Collects log lines written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& fragment) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace quillet::test

// Lets gtest print QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
