/*
 * Declares how a note is stored, and reads its plain text from the file named in the record each
 * time it is asked for.
 */
#include "store/Note.h"

#include "store/NoteFileAccess.h"
#include "store/Task.h"

namespace quillet {

const RecordSchema& Note::schema() {
  // The fields stand in the order of the Field enum by which the accessors address them; change
  // both together or the accessors reach the wrong field.
  static const RecordSchema s{
      QStringLiteral("Note"),
      QStringLiteral("id"),
      {
          {QStringLiteral("id"), FieldType::String, false, [] { return QVariant(newRecordID()); }},
          {QStringLiteral("name"), FieldType::String, false, [] { return QVariant(QStringLiteral("Empty Note")); }},
          {QStringLiteral("creationDate"), FieldType::Date, false, [] { return QVariant(QDateTime::currentDateTime()); }},
          {QStringLiteral("filePath"), FieldType::String, false, {}},
      },
      {},
      {},
      [] { return std::make_shared<Note>(); },
  };
  return s;
}

Note::Note() : Record(schema()) {}

QString Note::rawText() const {
  if (isInvalidated() || filePath().isEmpty()) return QString();
  const auto text = NoteFileAccess::shared().readText(filePath(), "rawText()");
  return text ? text->string() : QString();
}

}  // namespace quillet
