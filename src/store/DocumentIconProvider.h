#pragma once

#include <QIcon>
#include <QString>

namespace quillet {

// Which icon a context document shows.
struct DocumentIconSource {
  enum class Kind { FileAtPath, FileType, Folder, WebLocation, FtpLocation, GenericLocation };
  Kind kind;
  QString value;  // the path for FileAtPath, the extension for FileType

  friend bool operator==(const DocumentIconSource&, const DocumentIconSource&) = default;
};

class DocumentIconProvider {
 public:
  DocumentIconProvider() = delete;

  static QIcon iconImageForDocumentPath(const QString& docID, const QString& bundleID);
  // The decision behind the icon, without asking for any image.
  static DocumentIconSource iconSourceForDocumentPath(const QString& docID, const QString& bundleID);
};

}  // namespace quillet
