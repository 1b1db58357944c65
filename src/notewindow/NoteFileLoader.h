#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/text/AttributedString.h"

namespace quillet {

// How an editor reads a note file, shared by the note window and the browser's notes editor.
// A file it cannot read, or reads only in part, is to be shown read-only and never written:
// saving would replace the note with less than it holds. A file that is not there yet is an
// empty note that the next save creates. The version tells when another program changed the file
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

  // What identifies one state of a note file on disk without reading it.
  struct Stamp {
    bool exists = false;
    qint64 inode = 0, textInode = 0, size = 0, mtimeNs = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  static Stamp stampOf(const QString& path);

  // A note file as an editor last read or wrote it: its stamp, and a digest of its bytes (of
  // every member of a package). Only other bytes are a change by another program: a backup or
  // sync tool that touches the file, or writes the same bytes anew, changes the stamp alone.
  struct Version {
    Stamp stamp;
    QByteArray digest;  // empty while nothing is at the path
    // Each member's digest under the state it was read in: after a save, only the members that
    // were written again are read (a package's attachments usually stay as they were).
    struct Member {
      qint64 inode = 0, size = 0, mtimeNs = 0;
      QByteArray digest;
    };
    QHash<QString, Member> members;
  };
  // `previous`, when given, lends the digests of members that are as it read them.
  static Version versionOf(const QString& path, const Version* previous = nullptr);
  // Whether the file at `path` now holds other bytes than `version`. A new stamp over the same
  // bytes is taken into `version`, so that the bytes are read again only after the next change.
  static bool changedSince(const QString& path, Version& version);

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
