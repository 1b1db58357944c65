#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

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
  explicit Plist(const QString& name) : name_(name) {}
  static QString resourcePath(const QString& name);
  QString name_;
};

}  // namespace quillet
