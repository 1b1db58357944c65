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

// Says why a document cannot be opened: in the log, and to the caller that asked.
struct Refusal {
  QString* whyNot;
  std::nullopt_t operator()(const QString& docID, const QString& why) const {
    QLOG_ERROR("cannot open the document {}: {}", docID, why);
    if (whyNot) *whyNot = why;
    return std::nullopt;
  }
};

// A local file that is there, as a file URL. Handing a missing file to the desktop would only
// trade our log line for an error dialog of some other program.
std::optional<QUrl> existingFile(const QString& path, const QString& docID, const Refusal& refuse) {
  const auto url = StrictURL::fileURLWithPath(path);
  if (!url) return refuse(docID, QStringLiteral("not a file path"));
  if (!QFileInfo::exists(path)) return refuse(docID, QStringLiteral("no file at ") + path);
  return url;
}

// What a document id opens as. Document ids come from retrieval scripts, that is from other
// programs' windows, so only web pages and files qualify: a URL of any other scheme could
// make the desktop start an arbitrary handler.
std::optional<QUrl> sourceURLFor(const QString& docID, const Refusal& refuse) {
  if (docID.startsWith(QLatin1Char('/'))) return existingFile(docID, docID, refuse);
  const auto url = StrictURL::hasSchemePrefix(docID) ? StrictURL::parse(docID) : std::nullopt;
  const QString scheme = url && url->scheme() ? url->scheme()->toLower() : QString();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (url->host().value_or(QString()).isEmpty()) return refuse(docID, QStringLiteral("a web address without a host"));
    return QUrl(url->string(), QUrl::StrictMode);
  }
  if (scheme == QLatin1String("file")) {
    const QString host = url->host().value_or(QString());
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
      return refuse(docID, QStringLiteral("a file on another computer"));
    if (!url->path().startsWith(QLatin1Char('/'))) return refuse(docID, QStringLiteral("a file URL without a path"));
    return existingFile(url->path(), docID, refuse);
  }
  return refuse(docID, QStringLiteral("neither a web address, a file URL nor an absolute path"));
}

}  // namespace

bool NoteSourceOpener::openSourceOf(const Quillet& note, QString* whyNot) {
  if (note.isAppNote()) return Workspace::shared().launchApplication(note.appBundleID(), whyNot);
  const QString docID = note.docID();
  const Refusal refuse{whyNot};
  if (docID.isEmpty()) {
    refuse(docID, QStringLiteral("the note has no document"));
    return false;
  }
  const auto url = sourceURLFor(docID, refuse);
  if (!url) return false;
  if (!Workspace::shared().openURL(*url)) {
    QLOG_ERROR("the desktop did not open {}", url->toString());
    if (whyNot) *whyNot = QStringLiteral("the desktop did not open it");
    return false;
  }
  return true;
}

}  // namespace quillet
