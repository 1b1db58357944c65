/*
 * Makes missing store records again from the note files found on disk. rebuild first handles
 * context notes, whose bundle and document ids must be worked out from the file's path, then
 * free-standing notes, whose name is the file name. Ids are guessed backwards from the path and
 * accepted only when the forward mapping leads to that same file. Notes already in the store are
 * passed over, and files that cannot be placed are left alone and reported.
 */
#include "store/NoteRecordRebuilder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "platform/log/Logger.h"
#include "platform/store/ObjectStore.h"
#include "store/AppNameProvider.h"
#include "store/Note.h"
#include "store/NoteManager.h"
#include "store/Quillet.h"
#include "store/RTFFileManager.h"
#include "store/URLProvider.h"
#include "store/URLtoPathConverter.h"

namespace quillet {
namespace {

constexpr const char* kExtension = ".rtfd";
// What the hierarchical layout appends to a parsed document id.
constexpr const char* kNoteLeaf = "/ Note";
// Deeper than any path a document id names; a loop of folders stops here.
constexpr int kMaxDepth = 64;

// Cleaned so that paths can be compared as plain text, as leadsTo does.
QString folderOf(const QUrl& directoryURL) { return QDir::cleanPath(directoryURL.toLocalFile()); }

bool isNoteName(const QString& name) { return name.endsWith(QLatin1String(kExtension)); }

// The note files below `folder`: files and packages named "*.rtfd". Folders that hold other notes
// are walked; linked folders are not followed.
void collectNoteFiles(const QString& folder, int depth, QStringList& out) {
  if (depth > kMaxDepth) return;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const bool note = isNoteName(entry.fileName());
    // A package is itself a folder, so a folder named “*.rtfd” is walked only when it holds other
    // notes; otherwise it is one note. A link is not walked but is still listed when its name
    // fits.
    if (entry.isDir() && !entry.isSymLink() && !(note && !RTFFileManager::holdsOtherNotes(entry.filePath()))) {
      collectNoteFiles(entry.filePath(), depth + 1, out);
    } else if (note) {
      out << entry.filePath();
    }
  }
}

// When the file was made, as near as the file system tells.
QDateTime creationDateOf(const QFileInfo& file) {
  // Not every file system records a creation time; birthTime() is then invalid and the last change
  // stands in.
  const QDateTime born = file.birthTime();
  return born.isValid() ? born : file.lastModified();
}

}  // namespace

NoteRecordRebuilder::NoteRecordRebuilder(ObjectStore& store) : NoteRecordRebuilder(store, RTFFileManager::shared()) {}

NoteRecordRebuilder::NoteRecordRebuilder(ObjectStore& store, const RTFFileManager& files)
    : store_(store), files_(files), quilletsFolder_(folderOf(URLProvider::quilletStorageURL())) {}

bool NoteRecordRebuilder::leadsTo(const QString& bundleID, const QString& docID, const QString& path) const {
  if (bundleID.isEmpty() || docID.isEmpty()) return false;
  const auto location = files_.fileURLFor(bundleID, docID);
  return location && QDir::cleanPath(location->toLocalFile()) == path;
}

// Tries candidate ids from the most to the least likely and returns the first pair that fileURLFor
// maps back to this path, so a wrong guess falls through. With none that fits, the file stays
// unplaced.
std::optional<NoteRecordRebuilder::Placement> NoteRecordRebuilder::placeContextNote(const QString& folderName,
                                                                                     const QString& relative,
                                                                                     const QStringList& knownBundleIDs) const {
  if (!isNoteName(relative)) return std::nullopt;
  const QString path = quilletsFolder_ + QLatin1Char('/') + folderName + QLatin1Char('/') + relative;
  const QString stem = relative.chopped(int(qstrlen(kExtension)));
  // “abc/ Note.rtfd” has the stem “abc/ Note” and the parsed path “abc”, which holds no slash and
  // so is tried as an application's bundle id.
  const bool parsed = stem.endsWith(QLatin1String(kNoteLeaf));
  const QString parsedPath = parsed ? stem.chopped(int(qstrlen(kNoteLeaf))) : QString();

  // An application note's document id is its bundle id, one folder deep.
  if (parsed && !parsedPath.contains(QLatin1Char('/')) && leadsTo(parsedPath, parsedPath, path))
    return Placement{parsedPath, parsedPath};

  // Most likely first: a URL's flat name, a parsed path, a path kept as it was.
  QStringList docIDs;
  if (!stem.contains(QLatin1Char('/'))) {
    // Turns spaces back into slashes, so “a  b c” gives “a//b/c”; the result is a candidate only
    // if it counts as a URL.
    const QString flat = QString(stem).replace(QLatin1Char(' '), QLatin1Char('/'));
    if (URLtoPathConverter::isURLWithDocID(flat)) docIDs << flat;
  }
  if (parsed) docIDs << QLatin1Char('/') + parsedPath;
  docIDs << QLatin1Char('/') + stem;

  // Ids passed in by the caller come before those looked up by folder name, so they win when both
  // fit.
  QStringList bundleIDs = knownBundleIDs;
  for (const QString& id : AppNameProvider::bundleIDsForFolderName(folderName))
    if (!bundleIDs.contains(id)) bundleIDs << id;
  for (const QString& bundleID : bundleIDs)
    for (const QString& docID : docIDs)
      if (leadsTo(bundleID, docID, path)) return Placement{bundleID, docID};
  return std::nullopt;
}

NoteRecordRebuilder::Report NoteRecordRebuilder::rebuild() {
  Report report;
  rebuildContextNotes(report);
  rebuildFreeStandingNotes(report);
  for (const QString& path : report.unplaced)
    QLOG_ERROR("the note file {} could not be matched to an application and document; it is kept as it is, unlisted",
               path);
  if (report.contextNotes + report.freeStandingNotes > 0 || !report.unplaced.isEmpty())
    QLOG_INFO("listed {} context notes and {} free-standing notes again from their files; {} files could not be placed",
              report.contextNotes, report.freeStandingNotes, report.unplaced.size());
  return report;
}

void NoteRecordRebuilder::rebuildContextNotes(Report& report) {
  std::vector<std::shared_ptr<Quillet>> notes;
  QStringList paths;
  const QFileInfoList appFolders = QDir(quilletsFolder_).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& appFolder : appFolders) {
    if (appFolder.isSymLink()) continue;
    QStringList files;
    collectNoteFiles(appFolder.filePath(), 0, files);
    // Application notes first: each names an application that the other notes here may share.
    QStringList known;
    // Placed in two rounds: the first finds the application notes and gathers their ids, the
    // second retries just the files left over with those ids, whatever order the files came in.
    std::vector<std::pair<QString, std::optional<Placement>>> placements;
    for (const QString& file : files) {
      // The extra 1 drops the slash: “/q/App/x.rtfd” below “/q/App” gives “x.rtfd”.
      const QString relative = file.mid(appFolder.filePath().size() + 1);
      auto placement = placeContextNote(appFolder.fileName(), relative);
      if (placement && placement->bundleID == placement->docID) known << placement->bundleID;
      placements.emplace_back(relative, std::move(placement));
    }
    for (auto& [relative, placement] : placements) {
      if (!placement && !known.isEmpty()) placement = placeContextNote(appFolder.fileName(), relative, known);
      if (!placement) {
        report.unplaced << appFolder.filePath() + QLatin1Char('/') + relative;
        continue;
      }
      // Lets a run be repeated: a pair of ids that is already stored gets no second record.
      const bool stored = !store_.objects<Quillet>(Query()
                                                       .where(QStringLiteral("appBundleID"), placement->bundleID)
                                                       .where(QStringLiteral("docID"), placement->docID))
                               .empty();
      if (stored) continue;
      auto note = std::make_shared<Quillet>();
      note->setAppBundleID(placement->bundleID);
      note->setDocID(placement->docID);
      notes.push_back(std::move(note));
      // Added in step with notes, so storeAll can report the files if the write fails.
      paths << appFolder.filePath() + QLatin1Char('/') + relative;
    }
  }
  report.contextNotes = storeAll(notes, paths, report);
}

void NoteRecordRebuilder::rebuildFreeStandingNotes(Report& report) {
  const QString folder = folderOf(URLProvider::noteStorageURL());
  std::vector<std::shared_ptr<Note>> notes;
  QStringList paths;
  // Notes here lie directly in the folder, so subfolders are not walked.
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    if (!isNoteName(file.fileName())) continue;
    const QString name = file.fileName().chopped(int(qstrlen(kExtension)));
    if (!NoteManager::isUsableNoteName(name)) {
      report.unplaced << file.filePath();
      continue;
    }
    // Built as NoteManager::notePath builds it; another spelling would miss the stored filePath
    // and list the note twice.
    const QString path = folder + QLatin1Char('/') + file.fileName();
    if (store_.first<Note>(Query().where(QStringLiteral("filePath"), path))) continue;
    auto note = std::make_shared<Note>();
    note->setName(name);
    note->setCreationDate(creationDateOf(file));
    note->setFilePath(path);
    notes.push_back(std::move(note));
    paths << path;
  }
  report.freeStandingNotes = storeAll(notes, paths, report);
}

// Adds all records in one write. If it fails, none is counted and every path goes to the unplaced
// list, so rebuild logs them; the return value is the number stored.
template <class T>
int NoteRecordRebuilder::storeAll(const std::vector<std::shared_ptr<T>>& records, const QStringList& paths,
                                  Report& report) {
  if (records.empty()) return 0;
  QString error;
  if (store_.write([&] { for (const auto& r : records) store_.add(r); }, &error)) return int(records.size());
  QLOG_ERROR("the notes found in their files could not be stored: {}", error);
  report.unplaced << paths;
  return 0;
}

}  // namespace quillet
