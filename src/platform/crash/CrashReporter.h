#pragma once

#include <QString>
#include <QStringList>

namespace quillet {

// Writes a symbolised stack trace when the program crashes, into <storage folder>/CrashReports/, and
// finds the reports of earlier runs at the next start. Reports stay on this computer; nothing is sent.
//
// The report file of a run is created and opened at start, so that the signal handler only writes to
// an open descriptor: it neither allocates a path nor creates a file while the process is breaking
// down. The file is locked while its run lives; an empty file nobody holds is what a run left that
// ended without removing it, and is swept at the next start.
class CrashReporter {
 public:
  static constexpr const char* kFolderName = "CrashReports";

  explicit CrashReporter(const QString& storageFolder);
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  // Lists earlier reports, opens this run's report file and installs the handlers of the crash
  // signals. False (logged) when the folder or the file cannot be made, or another reporter of this
  // process is running; the program then runs on without one.
  bool start();
  // Puts the previous handlers back and removes this run's file when nothing was written to it.
  void stop();
  bool isRunning() const { return fd_ >= 0; }

  QString folder() const;
  // This run's report file (empty before start).
  QString reportPath() const { return reportPath_; }
  // Reports that earlier runs wrote, oldest first, as found by start.
  QStringList earlierReports() const { return earlierReports_; }

 private:
  void sweepFolder();

  QString storageFolder_;
  QString reportPath_;
  QStringList earlierReports_;
  int fd_ = -1;
};

}  // namespace quillet
