#include "store/QuilletManager.h"

#include <string>
#include <vector>

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/distributed/DistributedCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/StrictURL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/plist/KeyedURLArchive.h"
#include "store/QLFinderURLStuffer.h"
#include "store/URLtoPathConverter.h"

namespace quillet {

QuilletManager::QuilletManager() : QuilletManager(Collaborators{}) {}

QuilletManager::QuilletManager(Collaborators c)
    : sharedDefaults_(c.sharedDefaults ? c.sharedDefaults : &UserDefaults::suite(QLatin1String(suiteName))),
      distributedCenter_(c.distributedCenter ? c.distributedCenter : &DistributedCenter::shared()),
      notificationCenter_(c.notificationCenter ? c.notificationCenter : &NotificationCenter::defaultCenter()),
      applicationRegistry_(c.applicationRegistry ? c.applicationRegistry : &ApplicationRegistry::shared()) {
  finderNoteURLs_ = storedFinderNoteURLs();
}

QuilletManager& QuilletManager::shared() {
  return Shared<QuilletManager>::get([] { return new QuilletManager; });
}

std::optional<QUrl> QuilletManager::badgeURLFor(const QString& appBundleID, const QString& docID) const {
  const bool isAppNote = appBundleID == docID;
  if (!isAppNote && appBundleID == QLatin1String(URLtoPathConverter::kFinderBundleID)) {
    return QLFinderURLStuffer::posixURLForHFSPath(docID);
  }
  if (isAppNote) {
    const auto desktopFile = applicationRegistry_->desktopFilePath(appBundleID);
    if (!desktopFile) return std::nullopt;
    return StrictURL::fileURLWithPath(*desktopFile);
  }
  return StrictURL::fileURLWithPath(docID);
}

void QuilletManager::addURLtoStoreFor(const QString& appBundleID, const QString& docID) {
  const auto url = badgeURLFor(appBundleID, docID);
  if (!url || finderNoteURLs_.contains(*url)) return;
  finderNoteURLs_.append(*url);
  writeURLs();
}

void QuilletManager::removeURLfromStoreForNote(const QString& appBundleID, const QString& docID) {
  const auto url = badgeURLFor(appBundleID, docID);
  if (!url) return;
  const qsizetype index = finderNoteURLs_.indexOf(*url);
  if (index < 0) return;
  finderNoteURLs_.removeAt(index);
  writeURLs();
}

void QuilletManager::writeURLs() {
  std::vector<std::string> texts;
  texts.reserve(std::size_t(finderNoteURLs_.size()));
  for (const QUrl& url : finderNoteURLs_) texts.push_back(url.toString(QUrl::FullyEncoded).toStdString());
  const auto archive = KeyedURLArchive::encode(texts);
  if (!archive) {
    QLOG_ERROR("cannot archive the badge list; it is not stored");
    return;
  }
  sharedDefaults_->setObject(QLatin1String(finderURLsKey), QByteArray(archive->data(), qsizetype(archive->size())));
  sharedDefaults_->synchronize();
  notifyFinderExtensionBadgeShouldChange();
  notificationCenter_->post(QLatin1String(Notifications::BadgesChanged));
}

QList<QUrl> QuilletManager::storedFinderNoteURLs() const {
  const auto data = sharedDefaults_->dataForKey(QLatin1String(finderURLsKey));
  if (!data) return {};
  std::string error;
  const auto texts = KeyedURLArchive::decode(data->toStdString(), &error);
  if (!texts) {
    QLOG_ERROR("the stored badge list cannot be decoded ({}); starting with an empty list", error);
    return {};
  }
  QList<QUrl> urls;
  for (const std::string& text : *texts) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid()) {
      QLOG_ERROR("the stored badge list holds something that is not a URL; starting with an empty list");
      return {};
    }
    urls.append(url);
  }
  return urls;
}

void QuilletManager::notifyFinderExtensionBadgeShouldChange() {
  distributedCenter_->post(QLatin1String(Notifications::QuilletChangedNote));
}

}  // namespace quillet
