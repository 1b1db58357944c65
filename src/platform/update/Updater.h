#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "platform/update/Appcast.h"

class QNetworkAccessManager;

class QSaveFile;

namespace quillet {

class UpdateDialog;
class Updater;
struct UpdateAlert;

struct UpdateError {
  enum class Code {
    InvalidFeedURL,   // no feed address, or one that is neither http(s) nor a local file
    FeedUnreachable,  // the network or the file system could not deliver the feed
    InvalidFeed,      // what came back is not an update feed
    InvalidDownload,  // the update's enclosure cannot be fetched (no address, a refused scheme)
    DownloadFailed,   // fetching the enclosure failed or gave something else than announced
  };
  Code code;
  QString description;
};

// What an update check reports, in order: the feed loaded, then one of "no update" and "valid update";
// or "aborted" instead of all of these. A download reports only its failure.
class UpdaterDelegate {
 public:
  virtual ~UpdaterDelegate() = default;
  virtual void didFinishLoadingAppcast(Updater& updater, const Appcast& appcast) = 0;
  virtual void didNotFindUpdate(Updater& updater) = 0;
  virtual void didFindValidUpdate(Updater& updater, const AppcastItem& item) = 0;
  virtual void didAbortWithError(Updater& updater, const UpdateError& error) = 0;
  virtual void failedToDownloadUpdate(Updater& updater, const AppcastItem& item, const UpdateError& error) = 0;
};

// Checks an update feed on request and reports to its delegate. A download only fetches the update into
// the user's Downloads folder (never executable); nothing downloaded is ever opened, run or installed:
// on this platform packages are installed by the user's package manager. With alerts on, the user is
// shown what a check found (with Download and Later for an update) and what became of a download.
class Updater : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kMaximumFeedBytes = 4 * 1024 * 1024;
  static constexpr qint64 kMaximumDownloadBytes = 512LL * 1024 * 1024;
  static constexpr int kTransferTimeoutMs = 30000;
  static constexpr int kFeedDeadlineMs = 30000;

  // What a check or a download may take; tests set small ones.
  struct Limits {
    qint64 feedBytes = kMaximumFeedBytes;
    qint64 downloadBytes = kMaximumDownloadBytes;
    int feedDeadlineMs = kFeedDeadlineMs;  // the whole feed, however slowly it trickles in
  };

  explicit Updater(QObject* parent = nullptr);
  ~Updater() override;

  void setDelegate(UpdaterDelegate* delegate) { delegate_ = delegate; }
  UpdaterDelegate* delegate() const { return delegate_; }

  QUrl feedURL() const { return feedURL_; }
  void setFeedURL(const QUrl& url) { feedURL_ = url; }
  // The version of the running program that the feed's versions are compared with.
  QString currentVersion() const { return currentVersion_; }
  void setCurrentVersion(const QString& version) { currentVersion_ = version; }
  // Where downloads go; the user's Downloads folder unless set.
  QString downloadFolder() const;
  void setDownloadFolder(const QString& folder) { downloadFolder_ = folder; }

  const Limits& limits() const { return limits_; }
  void setLimits(const Limits& limits) { limits_ = limits; }

  // Whether checks and downloads end with a dialog for the user; off unless set.
  void setShowsAlerts(bool shows) { showsAlerts_ = shows; }
  bool showsAlerts() const { return showsAlerts_; }
  // The dialog on screen, if any; a new alert replaces it.
  UpdateDialog* alertDialog() const;

  // Fetches the feed and reports. A request while a check runs is dropped (logged, and said in an alert).
  void checkForUpdates();
  bool isChecking() const { return feedReply_ != nullptr; }

  // The newest item with a version and an enclosure, when it is newer than `currentVersion`.
  static std::optional<AppcastItem> bestUpdate(const Appcast& appcast, const QString& currentVersion);

  // Fetches the item's enclosure into the download folder; a failure goes to the delegate.
  void downloadUpdate(const AppcastItem& item);
  bool isDownloading() const { return downloadReply_ != nullptr; }

 signals:
  // After the last report of a check.
  void checkFinished();
  // After a download ended: the path of the fetched file, or empty when it failed.
  void downloadFinished(const QString& path);

 private:
  void feedReadyRead();
  void feedFinished();
  void abortCheck(UpdateError::Code code, const QString& description);
  void downloadReadyRead();
  void downloadEnded();
  void failDownload(UpdateError::Code code, const QString& description);
  void showAlert(const UpdateAlert& alert, const std::optional<AppcastItem>& download = std::nullopt);
  QNetworkAccessManager& network();

  UpdaterDelegate* delegate_ = nullptr;
  QUrl feedURL_;
  QString currentVersion_;
  QString downloadFolder_;
  QNetworkAccessManager* network_ = nullptr;
  QPointer<QNetworkReply> feedReply_;
  QByteArray feedBody_;
  QTimer feedDeadline_;
  QPointer<QNetworkReply> downloadReply_;
  std::unique_ptr<QSaveFile> downloadFile_;
  std::optional<AppcastItem> downloadItem_;
  qint64 downloadedBytes_ = 0;
  bool showsAlerts_ = false;
  Limits limits_;
  QPointer<UpdateDialog> alertDialog_;
};

}  // namespace quillet
