#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/text/AttributedString.h"

namespace quillet {

// Note files: RTFD packages and plain RTF files under a ".rtfd" name.
//
// A package is a folder holding "TXT.rtf" and one file per attachment, named by the attachment
// characters' \NeXTGraphic names. A note is first written as a single RTF file and later as a
// package at the same path, so reading accepts both. Only regular files are read, never through a
// link, and no larger than a note's text or an attachment can sensibly be: a link, pipe or device
// at the path or as "TXT.rtf" leaves the note unreadable. Attachment names come from the file and
// are never followed outside the package: a name that is not a plain file name is reduced to one and
// gives an attachment without contents; a member that is there but cannot be read is damage.
namespace RTFD {

enum class ReadError {
  None,
  Missing,      // nothing at the path
  Unreadable,   // nothing readable: permissions, no TXT.rtf, too large, a link, pipe or device
  NotRichText,  // readable, but not RTF
};

// The text at `path` (package or plain file) with the attachments' contents filled in from the
// package. `error` and `description` say why there is no text (logged by the caller). `damage`
// receives what the reader could not make sense of in a file it read only in part, and the
// attachments that are there but were not read (empty when it read whole).
std::optional<AttributedString> read(const QString& path, ReadError* error = nullptr, QString* description = nullptr,
                                     QString* damage = nullptr);

// Replaces whatever is at `path` with a package of the text and its attachments, atomically.
// Attachment names are made plain and unique inside the package ("TXT.rtf" is never one).
bool write(const QString& path, const AttributedString& text, QString* error = nullptr);

// Replaces whatever is at `path` with a single RTF file of the text (the form of a note's first
// save). Attachment contents have no place in it and are left out.
bool writeRTF(const QString& path, const AttributedString& text, QString* error = nullptr);
// The bytes writeRTF writes: attachment names made plain and unique as in a package.
QByteArray singleFileRTF(const AttributedString& text);

// The plain characters of the note file at `path`; empty when it is missing or unreadable.
QString plainTextOfFile(const QString& path);

// A plain file name for an attachment called `name`: its last path component without control
// characters, or "Attachment" when nothing usable is left.
QString safeAttachmentName(const QString& name);

}  // namespace RTFD
}  // namespace quillet
