#pragma once

#include <QDateTime>
#include <QString>

#include "platform/store/Record.h"

namespace quillet {

// A free-standing note: its record beside its rich-text file in the notes folder.
class Note : public Record {
 public:
  static const RecordSchema& schema();
  static QString primaryKey() { return QStringLiteral("id"); }

  Note();

  QString id() const { return stringValue(Id); }
  QString name() const { return stringValue(Name); }
  QDateTime creationDate() const { return value(CreationDate).toDateTime(); }
  QString filePath() const { return stringValue(FilePath); }
  void setId(const QString& v) { setValue(Id, v); }
  void setName(const QString& v) { setValue(Name, v); }
  void setCreationDate(const QDateTime& v) { setValue(CreationDate, v); }
  void setFilePath(const QString& v) { setValue(FilePath, v); }

  // The plain text of the note's file; empty when there is no file or it cannot be read.
  QString rawText() const;

 private:
  enum Field { Id, Name, CreationDate, FilePath };
};

}  // namespace quillet
