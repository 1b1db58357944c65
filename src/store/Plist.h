#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "platform/foundation/FileStamp.h"

namespace quillet {

// A user copy, in the storage folder, of a property list shipped among the resources; read and
// written as a dictionary. The shipped list itself is never written.
class Plist {
 public:
  enum class PlistError { fileNotWritten, fileDoesNotExist };

  // No value when the resource is missing or the first copy cannot be made.
  static std::optional<Plist> named(const QString& name);

  const QString& name() const { return name_; }
  // The user copy's path, or none when the resources hold no list of this name.
  std::optional<QString> destinationPath() const;

  std::optional<QVariantMap> contents() const;
  // Like contents(), but a copy that exists and cannot be read gives an empty dictionary, so that
  // the next write replaces it instead of failing for good.
  std::optional<QVariantMap> mutableContents() const;
  // No value on success.
  std::optional<PlistError> write(const QVariantMap& dictionary) const;

 private:
  // The copy as last read, kept while the file stays as it was.
  struct Read {
    QString path;
    FileStamp stamp;
    bool settled = false;
    std::optional<QVariantMap> dictionary;
    QString error;
  };

  explicit Plist(const QString& name) : name_(name) {}
  static QString resourcePath(const QString& name);
  // None when the copy is missing.
  const Read* read() const;
  QString name_;
  mutable std::shared_ptr<Read> lastRead_;
};

}  // namespace quillet
