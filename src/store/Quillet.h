#pragma once

#include <QString>

#include "platform/store/Record.h"
#include "platform/text/AttributedString.h"

namespace quillet {

// The stored record of a context note: the note of one application, or of one document of an
// application. The note's text is not in the record but in a file whose place follows from the
// two identifiers.
class Quillet : public Record {
 public:
  static constexpr const char* kFinderBundleID = "com.apple.finder";

  static const RecordSchema& schema();
  // Quillets have no primary key: the pair (appBundleID, docID) identifies a note.
  static QString primaryKey() { return QString(); }

  Quillet();

  QString docID() const { return stringValue(DocID); }
  QString themeName() const { return stringValue(ThemeName); }
  QString filePath() const { return stringValue(FilePath); }
  QString appBundleID() const { return stringValue(AppBundleID); }
  void setDocID(const QString& v) { setValue(DocID, v); }
  void setThemeName(const QString& v) { setValue(ThemeName, v); }
  void setFilePath(const QString& v) { setValue(FilePath, v); }
  void setAppBundleID(const QString& v) { setValue(AppBundleID, v); }

  bool isAppNote() const;
  bool isURLNote() const;
  bool isFinderNote() const;
  bool hasFile() const;
  QString rawText() const;
  AttributedString attributedRawText() const;
  AttributedString oldFileattributedRawText() const;

 private:
  enum Field { DocID, ThemeName, FilePath, AppBundleID };
};

}  // namespace quillet
