#pragma once

#include <QString>

#include "platform/update/Appcast.h"

namespace quillet {

struct UpdateError;

// What the user is told at the end of a check they asked for, or of a download they chose: the
// decision of what a dialog shows, apart from the dialog.
struct UpdateAlert {
  enum class Kind { UpdateAvailable, UpToDate, CheckFailed, Downloaded, DownloadFailed, CheckRunning };

  // Text from the feed or the server is cut to these lengths, the cut marked, before it is shown.
  static constexpr qsizetype kMaximumVersionLength = 64;
  static constexpr qsizetype kMaximumReasonLength = 300;

  Kind kind = Kind::UpToDate;
  QString text;             // the main line
  QString informativeText;  // what it means and what to do

  // Only an available update offers "Download" beside "Later"; every other alert just closes.
  bool offersDownload() const { return kind == Kind::UpdateAvailable; }

  static UpdateAlert updateAvailable(const AppcastItem& item, const QString& currentVersion);
  static UpdateAlert upToDate(const QString& currentVersion);
  static UpdateAlert checkFailed(const UpdateError& error);
  static UpdateAlert downloaded(const AppcastItem& item, const QString& path);
  static UpdateAlert downloadFailed(const UpdateError& error);
  // A check was asked for while one runs.
  static UpdateAlert checkRunning();

  // The version people read: the feed's display version, else its machine version.
  static QString shownVersion(const AppcastItem& item);
};

}  // namespace quillet
