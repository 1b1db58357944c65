#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

#include "platform/foundation/Shared.h"
#include "store/NoteFileAccess.h"
#include "store/RecordStore.h"
#include "store/URLProvider.h"
#include "support/TestSupport.h"

namespace quillet::test {

// Starts every test on an empty application store (the test's own data folder).
inline void removeDefaultStore() {
  const QString path = URLProvider::databaseFileURL().toLocalFile();
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

// Rich text as the tests write it: files starting "{\rtf" are rich text, the rest of their bytes
// being the text; a folder cannot be read.
inline QByteArray fakeRichText(const QString& text) { return QByteArray("{\\rtf") + text.toUtf8(); }

inline NoteFileAccess::ReadResult readFakeRichText(const QString& path) {
  using Status = NoteFileAccess::ReadResult::Status;
  QFile file(path);
  if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
    return NoteFileAccess::ReadResult{Status::Unreadable, {}, QStringLiteral("cannot read ") + path};
  const QByteArray bytes = file.readAll();
  if (!bytes.startsWith("{\\rtf")) return NoteFileAccess::ReadResult{Status::NotRichText, {}, {}};
  return NoteFileAccess::ReadResult{Status::Read, AttributedString(QString::fromUtf8(bytes.mid(5))), {}};
}

// The application's own note-file layout, read with the tests' rich text.
class FakeRichTextFiles {
 public:
  FakeRichTextFiles() : scoped_(access_) { access_.readRichTextFile = &readFakeRichText; }

 private:
  NoteFileAccess access_;
  ScopedShared<NoteFileAccess> scoped_;
};

// A note-file layout and rich-text reader of the test's own: a note's file lies under `root`
// as <bundle id>/<doc id with "/" as "_">, in the tests' rich text.
class FakeNoteFiles {
 public:
  explicit FakeNoteFiles(const QString& root) : root_(root), scoped_(access_) {
    QDir().mkpath(root_);
    access_.isURLWithScheme = [](const QString& docID) {
      static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
      return scheme.match(docID).hasMatch();
    };
    access_.noteFilePath = [this](const QString& b, const QString& d) { return pathFor(QStringLiteral("now"), b, d); };
    access_.oldNoteFilePath = [this](const QString& b, const QString& d) { return pathFor(QStringLiteral("old"), b, d); };
    access_.readRichTextFile = &readFakeRichText;
  }
  static NoteFileAccess::ReadResult readFakeRichText(const QString& path) { return test::readFakeRichText(path); }
  QString pathFor(const QString& layout, const QString& bundleID, const QString& docID) const {
    QString name = docID;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return root_ + QLatin1Char('/') + layout + QLatin1Char('/') + bundleID + QLatin1Char('/') + name + QStringLiteral(".rtfd");
  }
  static void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, bytes);
  }

 private:
  QString root_;
  NoteFileAccess access_;
  ScopedShared<NoteFileAccess> scoped_;
};

}  // namespace quillet::test
