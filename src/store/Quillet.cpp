/*
 * Describes how a context note is stored and answers what kind of note it is and what its file
 * holds. Each question first checks isInvalidated(), so a record that has been deleted answers
 * false or empty. File locations and reading are left to NoteFileAccess.
 */
#include "store/Quillet.h"

#include <QFileInfo>

#include "platform/foundation/CanonicalString.h"
#include "store/NoteFileAccess.h"

namespace quillet {

// The order of the fields must match the Field enum in the header, because the getters and setters
// address values by index: docID is 0 and appBundleID is 3.
const RecordSchema& Quillet::schema() {
  static const RecordSchema s{
      QStringLiteral("Quillet"),
      QString(),
      {
          {QStringLiteral("docID"), FieldType::String, true, {}},
          {QStringLiteral("themeName"), FieldType::String, false, {}},
          {QStringLiteral("filePath"), FieldType::String, false, {}},
          {QStringLiteral("appBundleID"), FieldType::String, true, {}},
      },
      {},
      // The note window looks a note up by its pair on every context change.
      {{QStringLiteral("appBundleID"), QStringLiteral("docID")}},
      [] { return std::make_shared<Quillet>(); },
  };
  return s;
}

Quillet::Quillet() : Record(schema()) {}

bool Quillet::isAppNote() const { return !isInvalidated() && canonicallyEqual(appBundleID(), docID()); }

bool Quillet::isURLNote() const { return !isInvalidated() && NoteFileAccess::shared().isURLWithScheme(docID()); }

// The Finder's own application note has the Finder's bundle id too, so it is ruled out first.
bool Quillet::isFinderNote() const {
  return !isInvalidated() && !isAppNote() && canonicallyEqual(appBundleID(), QLatin1String(kFinderBundleID));
}

bool Quillet::hasFile() const {
  if (isInvalidated()) return false;
  const QString path = NoteFileAccess::shared().noteFilePath(appBundleID(), docID());
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  // exists() follows links, so a link whose target is gone counts only through the second test.
  return info.exists() || info.isSymLink();
}

QString Quillet::rawText() const {
  if (isInvalidated()) return QString();
  const NoteFileAccess& files = NoteFileAccess::shared();
  const auto text = files.readText(files.noteFilePath(appBundleID(), docID()), "rawText()");
  return text ? text->string() : QString();
}

// Reads from the older note location, unlike rawText(); the migration takes its content from here.
AttributedString Quillet::attributedRawText() const {
  if (isInvalidated()) return {};
  const NoteFileAccess& files = NoteFileAccess::shared();
  return files.readText(files.oldNoteFilePath(appBundleID(), docID()), "attributedRawText()").value_or(AttributedString());
}

// Uses the path saved in the record instead of deriving one from the two identifiers.
AttributedString Quillet::oldFileattributedRawText() const {
  if (isInvalidated()) return {};
  return NoteFileAccess::shared().readText(filePath(), "oldFileattributedRawText()").value_or(AttributedString());
}

}  // namespace quillet
