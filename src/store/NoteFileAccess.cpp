/*
 * Connects the records' file questions to the real path layout and rich-text reader, and turns a
 * read result into text or nothing. The constructor fills four replaceable functions; readText
 * calls readRichTextFile through its slot, so a replacement set there takes effect on the next
 * read.
 */
#include "store/NoteFileAccess.h"

#include <QFileInfo>

#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"
#include "platform/text/RTFD.h"
#include "store/RTFFileManager.h"
#include "store/URLtoPathConverter.h"

namespace quillet {

NoteFileAccess::NoteFileAccess() {
  isURLWithScheme = [](const QString& docID) { return URLtoPathConverter::isURLWithDocID(docID); };
  noteFilePath = [](const QString& bundleID, const QString& docID) {
    const auto url = RTFFileManager::shared().fileURLFor(bundleID, docID);
    return url ? url->toLocalFile() : QString();
  };
  oldNoteFilePath = [](const QString& bundleID, const QString& docID) {
    const auto url = RTFFileManager::shared().oldFileURLForBundleID(bundleID, docID);
    return url ? url->toLocalFile() : QString();
  };
  readRichTextFile = [](const QString& path) {
    RTFD::ReadError error = RTFD::ReadError::None;
    QString description;
    auto text = RTFD::read(path, &error, &description);
    if (text) return ReadResult{ReadResult::Status::Read, std::move(*text), {}};
    // Not being rich text is kept apart from failing to read, since readText passes over the first
    // silently and logs the second.
    if (error == RTFD::ReadError::NotRichText) return ReadResult{ReadResult::Status::NotRichText, {}, {}};
    return ReadResult{ReadResult::Status::Unreadable, {}, description};
  };
}

NoteFileAccess& NoteFileAccess::shared() {
  return Shared<NoteFileAccess>::get([] { return new NoteFileAccess(); });
}

std::optional<AttributedString> NoteFileAccess::readText(const QString& path, const char* query) const {
  if (path.isEmpty()) return std::nullopt;
  const QFileInfo info(path);
  // A link whose target is gone fails exists() but still passes on to the reader, whose result
  // decides whether it is logged.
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
