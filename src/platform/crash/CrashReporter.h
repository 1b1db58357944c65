#pragma once

#include <QString>
#include <QByteArray>
#include <QStringList>
#include <vector>

namespace quillet {

// Writes a symbolised stack trace when the program crashes, into <storage folder>/CrashReports/, and
// finds the reports of earlier runs at the next start. Reports stay on this computer; nothing is sent.
//
// A report file exists only when there was a crash to report: the signal handler creates it, under
// a name fixed at start, with system calls alone, and writes through a stream prepared at start. The
// file is locked while it is written; an empty file nobody holds is what a crash left that could not
// write a word (or an older edition left), and is swept at the next start.
class CrashReporter {
 public:
  static constexpr const char* kFolderName = "CrashReports";

  explicit CrashReporter(const QString& storageFolder);
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  // Lists earlier reports, prepares this run's report and installs the handlers of the crash
  // signals. False (logged) when the folder cannot be made or written, or another reporter of this
  // process is running; the program then runs on without one.
  bool start();
  // Puts the previous handlers back.
  void stop();
  bool isRunning() const { return fd_ >= 0; }

  QString folder() const;
  // Where a crash of this run is reported (empty before start); nothing is there unless it crashed.
  QString reportPath() const { return reportPath_; }
  // Reports that earlier runs wrote, oldest first, as found by start.
  QStringList earlierReports() const { return earlierReports_; }

 private:
  void sweepFolder();

  QString storageFolder_;
  QString reportPath_;
  QStringList earlierReports_;
  std::vector<QByteArray> candidates_;  // the report's possible paths, for the handler
  int fd_ = -1;
};

}  // namespace quillet
