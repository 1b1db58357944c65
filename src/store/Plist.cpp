#include "store/Plist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/PrivateFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Resources.h"
#include "platform/log/Logger.h"
#include "store/URLProvider.h"

namespace quillet {

QString Plist::resourcePath(const QString& name) { return Resources::path(name + QStringLiteral(".plist")); }

std::optional<QString> Plist::destinationPath() const {
  if (!QFileInfo(resourcePath(name_)).isFile()) return std::nullopt;
  return URLProvider::appStorageURL().toLocalFile() + QLatin1Char('/') + name_ + QStringLiteral(".plist");
}

std::optional<Plist> Plist::named(const QString& name) {
  Plist plist(name);
  const QString source = resourcePath(name);
  const auto destination = plist.destinationPath();
  if (!destination || !QFileInfo(source).isFile()) return std::nullopt;
  if (QFileInfo::exists(*destination)) return plist;

  // The storage folder may not exist yet on a first launch; make it before copying into it.
  const QString folder = QFileInfo(*destination).absolutePath();
  if (!PrivateFolder::make(folder)) {
    std::printf("Unable to copy file. ERROR: cannot create the folder %s\n", qPrintable(folder));
    return std::nullopt;
  }
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    std::printf("Unable to copy file. ERROR: %s\n", qPrintable(in.errorString()));
    return std::nullopt;
  }
  QString error;
  if (!AtomicWrite::writeFile(*destination, in.readAll(), &error)) {
    std::printf("Unable to copy file. ERROR: %s\n", qPrintable(error));
    return std::nullopt;
  }
  return plist;
}

// The pointer leads into the shared record, whose contents the next reload overwrites, so callers
// use it at once.
const Plist::Read* Plist::read() const {
  const auto path = destinationPath();
  if (!path) return nullptr;
  // Read on every context change (the theme of each application): the file is read again only
  // once it changed.
  const FileStamp stamp = FileStamp::of(*path);
  if (!stamp.exists()) return nullptr;
  if (!lastRead_) lastRead_ = std::make_shared<Read>();
  Read& last = *lastRead_;
  // A stamp that was not settled is not relied on, even when it is equal: the file is read again
  // until a settled one was recorded.
  if (last.path == *path && last.stamp == stamp && last.settled) return &last;
  // The stamp was taken before the file is read, so a change made in between shows up as a
  // different stamp next time.
  last = Read{*path, stamp, stamp.isSettled(), std::nullopt, QString()};
  last.dictionary = PropertyList::readDictionary(*path, &last.error);
  return &last;
}

std::optional<QVariantMap> Plist::contents() const {
  const Read* read = this->read();
  if (!read) return std::nullopt;
  if (!read->dictionary) QLOG_ERROR("{}; read as no dictionary", read->error);
  return read->dictionary;
}

// A missing copy still gives no value here; only one that exists but cannot be read becomes an
// empty dictionary.
std::optional<QVariantMap> Plist::mutableContents() const {
  const Read* read = this->read();
  if (!read) return std::nullopt;
  if (read->dictionary) return read->dictionary;
  QLOG_ERROR("{}; its next write starts from an empty dictionary", read->error);
  return QVariantMap();
}

// Replaces the whole dictionary and never creates a missing copy, so callers pass every key they
// want kept.
std::optional<Plist::PlistError> Plist::write(const QVariantMap& dictionary) const {
  const auto path = destinationPath();
  if (!path || !QFileInfo::exists(*path)) return PlistError::fileDoesNotExist;
  QString error;
  // XML, like the shipped list, so that the copy stays readable by hand.
  if (!PropertyList::writeDictionary(*path, dictionary, &error, true)) {
    std::printf("File not written successfully\n");
    QLOG_ERROR("{}: {}", *path, error);
    return PlistError::fileNotWritten;
  }
  return std::nullopt;
}

}  // namespace quillet
