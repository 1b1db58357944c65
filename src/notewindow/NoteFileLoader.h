#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/text/AttributedString.h"

namespace quillet {

// How an editor reads a note file, shared by the note window and the browser's notes editor.
// A file it cannot read, or reads only in part, is to be shown read-only and never written:
// saving would replace the note with less than it holds. A file that is not there yet is an
// empty note that the next save creates. The stamp tells when another program changed the file
// since the editor last read or wrote it, so the editor shows the file instead of overwriting it.
class NoteFileLoader {
 public:
  // What an editor's status line says of the note it shows.
  struct StatusTexts {
    static constexpr const char* NotSaved = "Not saved. Quillet keeps trying.";
    static constexpr const char* Damaged = "Read-only: the file is damaged.";
    static constexpr const char* Unreadable = "Read-only: the file can’t be read.";
    static constexpr const char* NoFile = "Read-only: this note has no file.";
  };

  // What identifies one state of a note file on disk.
  struct Stamp {
    bool exists = false;
    qint64 inode = 0, textInode = 0, size = 0, mtimeNs = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  static Stamp stampOf(const QString& path);

  struct Loaded {
    AttributedString text;  // empty when nothing could be read
    bool missing = false;   // nothing at the path yet
    bool readOnly = false;
    QString reason;         // while read-only: what the status line says
    QString detail;         // and its tool tip
  };
  // Reads the note file at `path` (none: the note has no file it could be written to) and logs
  // what it could not read.
  static Loaded load(const std::optional<QString>& path);
};

}  // namespace quillet
