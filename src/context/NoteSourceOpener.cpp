#include "context/NoteSourceOpener.h"

#include <QFileInfo>
#include <QUrl>
#include <optional>

#include "platform/foundation/StrictURL.h"
#include "platform/log/Logger.h"
#include "platform/workspace/Workspace.h"
#include "store/Quillet.h"

namespace quillet {

namespace {

// A local file that is there, as a file URL. Handing a missing file to the desktop would only
// trade our log line for an error dialog of some other program.
std::optional<QUrl> existingFile(const QString& path, const QString& docID) {
  const auto url = StrictURL::fileURLWithPath(path);
  if (!url) {
    QLOG_ERROR("cannot open the document {}: not a file path", docID);
    return std::nullopt;
  }
  if (!QFileInfo::exists(path)) {
    QLOG_ERROR("cannot open the document {}: no file at {}", docID, path);
    return std::nullopt;
  }
  return url;
}

// What a document id opens as. Document ids come from retrieval scripts, that is from other
// programs' windows, so only web pages and files qualify: a URL of any other scheme could
// make the desktop start an arbitrary handler.
std::optional<QUrl> sourceURLFor(const QString& docID) {
  if (docID.startsWith(QLatin1Char('/'))) return existingFile(docID, docID);
  const auto url = StrictURL::hasSchemePrefix(docID) ? StrictURL::parse(docID) : std::nullopt;
  const QString scheme = url && url->scheme() ? url->scheme()->toLower() : QString();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (url->host().value_or(QString()).isEmpty()) {
      QLOG_ERROR("cannot open the document {}: a web address without a host", docID);
      return std::nullopt;
    }
    return QUrl(url->string(), QUrl::StrictMode);
  }
  if (scheme == QLatin1String("file")) {
    const QString host = url->host().value_or(QString());
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
      QLOG_ERROR("cannot open the document {}: a file on another computer", docID);
      return std::nullopt;
    }
    if (!url->path().startsWith(QLatin1Char('/'))) {
      QLOG_ERROR("cannot open the document {}: a file URL without a path", docID);
      return std::nullopt;
    }
    return existingFile(url->path(), docID);
  }
  QLOG_ERROR("cannot open the document {}: neither a web address, a file URL nor an absolute path", docID);
  return std::nullopt;
}

}  // namespace

void NoteSourceOpener::openSourceOf(const Quillet& note) {
  if (note.isAppNote()) {
    // Whether the application is installed shows in the desktop's own feedback, if anywhere.
    Workspace::shared().launchApplication(note.appBundleID());
    return;
  }
  const QString docID = note.docID();
  if (docID.isEmpty()) return;
  const auto url = sourceURLFor(docID);
  if (!url) return;
  if (!Workspace::shared().openURL(*url)) QLOG_ERROR("the desktop did not open {}", url->toString());
}

}  // namespace quillet
