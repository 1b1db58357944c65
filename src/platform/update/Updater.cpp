#include "platform/update/Updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <functional>
#include <utility>

#include "platform/log/Logger.h"
#include "platform/update/UpdateAlert.h"
#include "platform/update/UpdateDialog.h"
#include "platform/update/Version.h"

namespace quillet {
namespace {

// Why we ended a transfer ourselves, kept on its reply for the report.
constexpr const char* kRefusalProperty = "quilletRefusal";
// What Qt may hold of an answer before we read it; we read as it comes, so memory stays near this.
constexpr qint64 kReadBufferBytes = 64 * 1024;

bool isWebURL(const QUrl& url) {
  return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
         !url.host().isEmpty();
}

QNetworkRequest requestFor(const QUrl& url) {
  QNetworkRequest request(url);
  request.setTransferTimeout(Updater::kTransferTimeoutMs);
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  return request;
}

bool isRefused(const QNetworkReply& reply) { return reply.property(kRefusalProperty).isValid(); }

// Ends the transfer, with `why` as its failure. Aborting may finish the reply at once, which reports.
void refuse(QNetworkReply& reply, const QString& why) {
  if (isRefused(reply)) return;
  reply.setProperty(kRefusalProperty, why);
  reply.abort();
}

// Why a finished reply is not a success, or empty when it is one.
QString replyFailure(QNetworkReply& reply) {
  if (isRefused(reply)) return reply.property(kRefusalProperty).toString();
  if (reply.error() != QNetworkReply::NoError) return reply.errorString();
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
    return QStringLiteral("the server answered %1 %2")
        .arg(status.toInt())
        .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
  }
  return QString();
}

// Fetches `url`, whose answer may hold at most `limit` bytes, so that a hostile or broken server cannot
// fill memory or disk: an answer announced larger is refused before any of its body is read, and Qt
// keeps only a little of it at a time, for `drain` to take as it comes.
QNetworkReply* fetch(QNetworkAccessManager& network, const QUrl& url, qint64 limit) {
  QNetworkReply* reply = network.get(requestFor(url));
  reply->setReadBufferSize(kReadBufferBytes);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit] {
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > limit) {
      refuse(*reply, QStringLiteral("the server announces %1 bytes, more than the %2 allowed").arg(announced).arg(limit));
    }
  });
  return reply;
}

// Hands what arrived to `sink`, a read buffer at a time, and refuses the answer once it passes `limit`
// bytes after the `received` ones. The sink may refuse it too.
void drain(QNetworkReply& reply, qint64 received, qint64 limit, const std::function<void(const QByteArray&)>& sink) {
  while (!isRefused(reply) && reply.bytesAvailable() > 0) {
    const QByteArray chunk = reply.read(kReadBufferBytes);
    if (chunk.isEmpty()) return;
    received += chunk.size();
    if (received > limit) {
      refuse(reply, QStringLiteral("the answer has more than the %1 bytes allowed").arg(limit));
      return;
    }
    sink(chunk);
  }
}

// A plain file name from the enclosure's address; nothing that could climb out of the folder or hide.
QString downloadFileName(const QUrl& url) {
  QString name;
  for (const QChar c : QFileInfo(url.path()).fileName()) {
    const bool plain = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_');
    // Characters outside ASCII letters, digits, dot, hyphen and underscore become underscores:
    // "/get/My App.tar.gz" gives "My_App.tar.gz". A last part of ".." loses its dots below and
    // ends up as "update".
    name += plain && c.unicode() < 128 ? c : QLatin1Char('_');
  }
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  if (name.isEmpty()) name = QStringLiteral("update");
  return name.left(200);
}

// `name` in `folder`, or the first of "name-1.ext", "name-2.ext", ... that is free: a download never
// replaces a file the user already has there.
QString freePath(const QString& folder, const QString& name) {
  const QFileInfo plain(name);
  QString suffix = plain.suffix().isEmpty() ? QString() : QLatin1Char('.') + plain.suffix();
  // Keeps a double suffix together: "app.tar.gz" has suffix ".gz" and base "app.tar", so the
  // suffix becomes ".tar.gz" and the next name is "app-1.tar.gz", not "app.tar-1.gz".
  if (plain.completeBaseName().endsWith(QLatin1String(".tar"))) suffix.prepend(QLatin1String(".tar"));
  const QString stem = name.chopped(suffix.size());
  QString candidate = folder + QLatin1Char('/') + name;
  // exists() follows links and is false for one whose target is gone, so links are tested
  // separately to count as taken.
  for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
    candidate = folder + QLatin1Char('/') + stem + QLatin1Char('-') + QString::number(n) + suffix;
  }
  return candidate;
}

}  // namespace

Updater::Updater(QObject* parent) : QObject(parent), currentVersion_(QStringLiteral(QUILLET_VERSION)) {
  // Qt's transfer timeout only notices silence; a feed that trickles in must end too.
  feedDeadline_.setSingleShot(true);
  connect(&feedDeadline_, &QTimer::timeout, this, [this] {
    if (!feedReply_) return;
    refuse(*feedReply_, QStringLiteral("the whole feed did not arrive within %1 seconds")
                            .arg(QString::number(limits_.feedDeadlineMs / 1000.0)));
  });
}

Updater::~Updater() {
  // Nothing is reported from a dying updater.
  for (QNetworkReply* reply : {feedReply_.data(), downloadReply_.data()}) {
    if (!reply) continue;
    // Must come before abort, which can emit finished at once and would run feedFinished or
    // downloadEnded on an object being destroyed.
    reply->disconnect(this);
    reply->abort();
  }
  if (downloadFile_) downloadFile_->cancelWriting();
  // A widget must not be deleted once the application object is gone.
  if (QCoreApplication::instance()) delete alertDialog_.data();
}

QNetworkAccessManager& Updater::network() {
  if (!network_) network_ = new QNetworkAccessManager(this);
  return *network_;
}

QString Updater::downloadFolder() const {
  if (!downloadFolder_.isEmpty()) return downloadFolder_;
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

UpdateDialog* Updater::alertDialog() const { return alertDialog_.data(); }

void Updater::showAlert(const UpdateAlert& alert, const std::optional<AppcastItem>& download) {
  if (!showsAlerts_) return;
  // Later, not now: the old dialog may be the one whose button started this.
  if (UpdateDialog* old = alertDialog_.data()) {
    old->hide();
    old->deleteLater();
  }
  auto* dialog = new UpdateDialog(alert);
  alertDialog_ = dialog;
  if (download) {
    // The item is copied into the lambda because the click comes long after the caller's optional
    // has gone. Naming this as context drops the connection when the updater dies.
    connect(dialog, &UpdateDialog::downloadChosen, this, [this, item = *download] { downloadUpdate(item); });
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void Updater::checkForUpdates() {
  if (isChecking()) {
    QLOG_DEBUG("an update check is already running; this request is dropped");
    showAlert(UpdateAlert::checkRunning());
    return;
  }
  const bool usable = isWebURL(feedURL_) || (feedURL_.isLocalFile() && !feedURL_.toLocalFile().isEmpty());
  if (!usable) {
    abortCheck(UpdateError::Code::InvalidFeedURL,
               QStringLiteral("the update feed address \"%1\" is not an http, https or file address")
                   .arg(feedURL_.toString()));
    return;
  }
  feedBody_.clear();
  QNetworkReply* reply = fetch(network(), feedURL_, limits_.feedBytes);
  feedReply_ = reply;
  connect(reply, &QNetworkReply::readyRead, this, &Updater::feedReadyRead);
  connect(reply, &QNetworkReply::finished, this, &Updater::feedFinished);
  feedDeadline_.start(limits_.feedDeadlineMs);
}

void Updater::feedReadyRead() {
  if (!feedReply_) return;
  drain(*feedReply_, feedBody_.size(), limits_.feedBytes, [this](const QByteArray& chunk) { feedBody_ += chunk; });
}

void Updater::feedFinished() {
  QNetworkReply* reply = feedReply_.data();
  if (!reply) return;
  reply->deleteLater();
  feedDeadline_.stop();
  feedReadyRead();
  const QString failure = replyFailure(*reply);
  const QByteArray body = std::exchange(feedBody_, QByteArray());
  feedReply_ = nullptr;
  if (!failure.isEmpty()) {
    abortCheck(UpdateError::Code::FeedUnreachable,
               QStringLiteral("the update feed %1 could not be loaded: %2").arg(feedURL_.toString(), failure));
    return;
  }
  QString parseError;
  const std::optional<Appcast> appcast = Appcast::parse(body, &parseError);
  if (!appcast) {
    abortCheck(UpdateError::Code::InvalidFeed,
               QStringLiteral("the update feed %1 cannot be read: %2").arg(feedURL_.toString(), parseError));
    return;
  }
  if (delegate_) delegate_->didFinishLoadingAppcast(*this, *appcast);
  const std::optional<AppcastItem> update = bestUpdate(*appcast, currentVersion_);
  if (update) {
    if (delegate_) delegate_->didFindValidUpdate(*this, *update);
    showAlert(UpdateAlert::updateAvailable(*update, currentVersion_), update);
  } else {
    if (delegate_) delegate_->didNotFindUpdate(*this);
    showAlert(UpdateAlert::upToDate(currentVersion_));
  }
  emit checkFinished();
}

// Failures are not logged here: the delegate decides what goes into the log.
void Updater::abortCheck(UpdateError::Code code, const QString& description) {
  const UpdateError error{code, description};
  if (delegate_) delegate_->didAbortWithError(*this, error);
  showAlert(UpdateAlert::checkFailed(error));
  emit checkFinished();
}

std::optional<AppcastItem> Updater::bestUpdate(const Appcast& appcast, const QString& currentVersion) {
  const AppcastItem* best = nullptr;
  for (const AppcastItem& item : appcast.items) {
    if (item.versionString.isEmpty() || !item.fileURL.isValid() || item.fileURL.isEmpty()) continue;
    // Strictly greater, so the first of two equal versions in feed order stays. The feed's order
    // otherwise does not matter, nor do the dates.
    if (!best || Version::compare(item.versionString, best->versionString) > 0) best = &item;
  }
  // The newest usable item must also beat the running version: a feed with 2.0 and 2.1 offers
  // nothing to 2.1.
  if (best && Version::compare(best->versionString, currentVersion) > 0) return *best;
  return std::nullopt;
}

void Updater::downloadUpdate(const AppcastItem& item) {
  if (isDownloading()) {
    QLOG_DEBUG("an update download is already running; this request is dropped");
    return;
  }
  downloadItem_ = item;
  downloadedBytes_ = 0;
  if (!isWebURL(item.fileURL)) {
    failDownload(UpdateError::Code::InvalidDownload,
                 QStringLiteral("the update's address \"%1\" is not an http or https address")
                     .arg(item.fileURL.toString()));
    return;
  }
  if (item.contentLength > limits_.downloadBytes) {
    failDownload(UpdateError::Code::InvalidDownload,
                 QStringLiteral("the update announces %1 bytes, more than allowed").arg(item.contentLength));
    return;
  }
  const QString folder = downloadFolder();
  if (!QDir().mkpath(folder)) {
    failDownload(UpdateError::Code::DownloadFailed, QStringLiteral("cannot create the folder %1").arg(folder));
    return;
  }
  downloadFile_ = std::make_unique<QSaveFile>(freePath(folder, downloadFileName(item.fileURL)));
  if (!downloadFile_->open(QIODevice::WriteOnly)) {
    failDownload(UpdateError::Code::DownloadFailed,
                 QStringLiteral("cannot write %1: %2").arg(downloadFile_->fileName(), downloadFile_->errorString()));
    return;
  }
  QNetworkReply* reply = fetch(network(), item.fileURL, limits_.downloadBytes);
  downloadReply_ = reply;
  connect(reply, &QNetworkReply::readyRead, this, &Updater::downloadReadyRead);
  connect(reply, &QNetworkReply::finished, this, &Updater::downloadEnded);
}

// Each piece goes to the file as it comes: the download is never held in memory.
void Updater::downloadReadyRead() {
  if (!downloadReply_ || !downloadFile_) return;
  QNetworkReply& reply = *downloadReply_;
  drain(reply, downloadedBytes_, limits_.downloadBytes, [this, &reply](const QByteArray& chunk) {
    downloadedBytes_ += chunk.size();
    if (downloadFile_->write(chunk) != chunk.size()) {
      refuse(reply, QStringLiteral("cannot write %1: %2").arg(downloadFile_->fileName(), downloadFile_->errorString()));
    }
  });
}

void Updater::downloadEnded() {
  QNetworkReply* reply = downloadReply_.data();
  if (!reply) return;
  reply->deleteLater();
  // Takes whatever arrived after the last readyRead; without it the byte count could fall short of
  // a complete transfer.
  downloadReadyRead();
  QString failure = replyFailure(*reply);
  downloadReply_ = nullptr;
  if (failure.isEmpty() && downloadFile_->error() != QFileDevice::NoError) failure = downloadFile_->errorString();
  const qint64 announced = downloadItem_ ? downloadItem_->contentLength : -1;
  // A transfer can end without an error and still be the wrong size: 998 bytes against an
  // announced 1000 fails here, before anything is committed. An announced -1 skips the test.
  if (failure.isEmpty() && announced >= 0 && announced != downloadedBytes_) {
    failure = QStringLiteral("%1 bytes arrived, the feed announced %2").arg(downloadedBytes_).arg(announced);
  }
  if (!failure.isEmpty()) {
    failDownload(UpdateError::Code::DownloadFailed, QStringLiteral("the update could not be downloaded: %1").arg(failure));
    return;
  }
  const QString path = downloadFile_->fileName();
  if (!downloadFile_->commit()) {
    failDownload(UpdateError::Code::DownloadFailed,
                 QStringLiteral("cannot write %1: %2").arg(path, downloadFile_->errorString()));
    return;
  }
  downloadFile_.reset();
  // Readable by the user and nothing more: a downloaded update is never something to run.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QLOG_DEBUG("update downloaded to {}", path);
  // Copied out and cleared first, so the alert and the signal run with no state of this download
  // left behind.
  const AppcastItem item = downloadItem_.value_or(AppcastItem{});
  downloadItem_.reset();
  if (item.isSigned()) {
    QLOG_INFO("the update {} is signed in the feed, but there is no key to verify the signature with; it was not "
              "verified",
              path);
  }
  showAlert(UpdateAlert::downloaded(item, path));
  emit downloadFinished(path);
}

void Updater::failDownload(UpdateError::Code code, const QString& description) {
  if (downloadFile_) {
    // Discards the temporary file. The failures found before the file is created arrive here with
    // no file to cancel.
    downloadFile_->cancelWriting();
    downloadFile_.reset();
  }
  const AppcastItem item = downloadItem_.value_or(AppcastItem{});
  downloadItem_.reset();
  const UpdateError error{code, description};
  if (delegate_) delegate_->failedToDownloadUpdate(*this, item, error);
  showAlert(UpdateAlert::downloadFailed(error));
  // An empty path is how listeners tell a failure from a finished download.
  emit downloadFinished(QString());
}

}  // namespace quillet
