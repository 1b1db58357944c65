#include "store/NoteFileAccess.h"

#include <QFileInfo>

#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"

namespace quillet {

NoteFileAccess::NoteFileAccess() {
  // MISSING-SEAM: the note-file layout (RTFFileManager, the strict URL parser) and the RTF/RTFD
  // reader are wired in here once they are part of the build. Until then no location is known
  // and no file reads, so the text queries answer empty.
  isURLWithScheme = [](const QString&) { return false; };
  noteFilePath = [](const QString&, const QString&) { return QString(); };
  oldNoteFilePath = [](const QString&, const QString&) { return QString(); };
  readRichTextFile = [](const QString&) {
    return ReadResult{ReadResult::Status::Unreadable, {}, QStringLiteral("no rich-text reader is available")};
  };
}

NoteFileAccess& NoteFileAccess::shared() {
  return Shared<NoteFileAccess>::get([] { return new NoteFileAccess(); });
}

std::optional<AttributedString> NoteFileAccess::readText(const QString& path, const char* query) const {
  if (path.isEmpty()) return std::nullopt;
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return std::nullopt;
  const ReadResult result = readRichTextFile(path);
  switch (result.status) {
    case ReadResult::Status::Read: return result.text;
    case ReadResult::Status::NotRichText: return std::nullopt;
    case ReadResult::Status::Unreadable:
      QLOG_ERROR("{}: {}", query, result.error);
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quillet
