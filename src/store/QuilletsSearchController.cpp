#include "store/QuilletsSearchController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/AppNameProvider.h"
#include "store/NoteFileAccess.h"
#include "store/RecordStore.h"
#include "store/URLProvider.h"

namespace quillet {

QuilletsSearchController::QuilletsSearchController()
    : QuilletsSearchController(nullptr, NotificationCenter::defaultCenter()) {
  QString error;
  db_ = ObjectStore::open(URLProvider::databaseFileURL().toLocalFile(), RecordStore::schemas(), &error);
  if (!db_) QLOG_ERROR("init(): {}", error);
}

QuilletsSearchController::QuilletsSearchController(std::shared_ptr<ObjectStore> db, NotificationCenter& center)
    : SearchController(center, {{SearchFields::App, "App", [this](QAction* s) { filterApps(s); }},
                                {SearchFields::Doc, "Doc", [this](QAction* s) { filterDocs(s); }},
                                {SearchFields::Note, "Note", [this](QAction* s) { filterNotes(s); }}}),
      db_(std::move(db)) {}

QuilletsSearchController::Quillets QuilletsSearchController::all() const {
  return db_ ? db_->objects<Quillet>() : Quillets();
}

std::vector<std::shared_ptr<Quillet>> QuilletsSearchController::appResults() {
  return appMatches(all(), searchText().toLower());
}
std::vector<std::shared_ptr<Quillet>> QuilletsSearchController::docResults() {
  return docMatches(all(), searchText().toLower());
}
std::vector<std::shared_ptr<Quillet>> QuilletsSearchController::noteResults() {
  texts_.beginPass();
  auto found = noteMatches(all(), searchText().toLower());
  texts_.endPass();
  return found;
}

void QuilletsSearchController::computeResults() {
  loweredNames_.clear();
  const QString lowered = searchText().toLower();
  Quillets found;
  if (!lowered.isEmpty()) {
    const Quillets records = all();
    if (isFieldSelected(SearchFields::Note)) {
      texts_.beginPass();
      found = noteMatches(records, lowered);
      texts_.endPass();
    }
    if (isFieldSelected(SearchFields::App)) {
      const Quillets apps = appMatches(records, lowered);
      found.insert(found.end(), apps.begin(), apps.end());
    }
    if (isFieldSelected(SearchFields::Doc)) {
      const Quillets docs = docMatches(records, lowered);
      found.insert(found.end(), docs.begin(), docs.end());
    }
  }
  results_ = std::move(found);
}

const QString& QuilletsSearchController::loweredDisplayName(const QString& bundleID) {
  auto it = loweredNames_.find(bundleID);
  if (it == loweredNames_.end())
    it = loweredNames_.insert(bundleID, AppNameProvider::displayNameForBundleID(bundleID).toLower());
  return *it;
}

QuilletsSearchController::Quillets QuilletsSearchController::appMatches(const Quillets& records, const QString& lowered) {
  Quillets out;
  for (const auto& q : records)
    if (matches(loweredDisplayName(q->appBundleID()), lowered)) out.push_back(q);
  return out;
}

QuilletsSearchController::Quillets QuilletsSearchController::docMatches(const Quillets& records, const QString& lowered) {
  Quillets out;
  for (const auto& q : records)
    if (matches(q->docID().toLower(), lowered)) out.push_back(q);
  return out;
}

QString QuilletsSearchController::noteFilePath(const Quillet& note) {
  return NoteFileAccess::shared().noteFilePath(note.appBundleID(), note.docID());
}

QuilletsSearchController::Quillets QuilletsSearchController::noteMatches(const Quillets& records, const QString& lowered) {
  Quillets out;
  for (const auto& q : records)
    if (matches(texts_.textAt(noteFilePath(*q), "rawText()").lowered, lowered)) out.push_back(q);
  return out;
}

}  // namespace quillet
