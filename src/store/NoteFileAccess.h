#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/text/AttributedString.h"

namespace quillet {

// What the records need of the note-file layout and of the rich-text codec, which live in their
// own classes: where a context note's file lies, whether a document id is a URL with a scheme,
// and how a rich-text file (a single RTF file or an RTFD package) reads. The records go through
// this one seam, so tests can give them a layout and files of their own.
class NoteFileAccess {
 public:
  struct ReadResult {
    enum class Status { Read, Unreadable, NotRichText };
    Status status = Status::Unreadable;
    AttributedString text;
    QString error;  // the reason, when unreadable
  };

  std::function<bool(const QString& docID)> isURLWithScheme;
  std::function<QString(const QString& bundleID, const QString& docID)> noteFilePath;
  std::function<QString(const QString& bundleID, const QString& docID)> oldNoteFilePath;
  std::function<ReadResult(const QString& path)> readRichTextFile;

  // Wired to the note-file layout and the rich-text codec.
  NoteFileAccess();
  static NoteFileAccess& shared();

  // Reads the rich text at `path` as every record's text query does: nothing there, or a file
  // that is not rich text, reads as nothing without a word; a file that cannot be read is logged
  // at error level, naming `query`, and reads as nothing too.
  std::optional<AttributedString> readText(const QString& path, const char* query) const;
};

}  // namespace quillet
