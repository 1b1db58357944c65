#include "store/QuilletsSearchController.h"

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/AppNameProvider.h"
#include "store/NoteFileAccess.h"
#include "store/RecordStore.h"
#include "store/TextMatcher.h"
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

void QuilletsSearchController::forgetNamesIfStale() {
  // A display name changes only with the installed applications: it is kept for as long as their
  // desktop-file folders stay the same, so an application installed or removed mid-search counts
  // at the next keystroke.
  const ApplicationRegistry* registry = isSearching() ? &ApplicationRegistry::shared() : nullptr;
  const std::uint64_t version = registry ? registry->foldersVersion() : 0;
  if (!registry || registry != namesFrom_ || version != namesVersion_) {
    displayNames_.clear();
    loweredNames_.clear();
    ++namesForgotten_;
    namesFrom_ = registry;
    namesVersion_ = version;
  }
}

const QString& QuilletsSearchController::displayName(const QString& bundleID) {
  auto it = displayNames_.find(bundleID);
  if (it == displayNames_.end()) it = displayNames_.insert(bundleID, AppNameProvider::displayNameForBundleID(bundleID));
  return *it;
}

std::vector<std::shared_ptr<Quillet>> QuilletsSearchController::appResults() {
  forgetNamesIfStale();
  return appMatches(all(), searchText().toLower());
}
std::vector<std::shared_ptr<Quillet>> QuilletsSearchController::docResults() {
  return docMatches(all(), searchText().toLower());
}
std::vector<std::shared_ptr<Quillet>> QuilletsSearchController::noteResults() {
  forgetNamesIfStale();
  texts_.beginPass();
  auto found = noteMatches(all(), searchText().toLower());
  texts_.endPass();
  return found;
}

void QuilletsSearchController::computeResults() {
  forgetNamesIfStale();
  const QString lowered = searchText().toLower();
  Quillets found;
  if (lowered.isEmpty()) {
    scanned_.clear();
    locations_.clear();
  } else {
    scanned_ = all();
    const Quillets& records = scanned_;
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
  if (it == loweredNames_.end()) it = loweredNames_.insert(bundleID, displayName(bundleID).toLower());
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
    if (matches(loweredDocID(*q), lowered)) out.push_back(q);
  return out;
}

QuilletsSearchController::Location& QuilletsSearchController::locationOf(const Quillet& note) {
  const NoteFileAccess& access = NoteFileAccess::shared();
  if (&access != locationsFrom_) {
    locations_.clear();
    locationsFrom_ = &access;
  }
  const QString bundleID = note.appBundleID(), docID = note.docID();
  Location& location = locations_[&note];
  if (location.bundleID != bundleID || location.docID != docID || location.loweredDocID.isNull())
    location = {bundleID, docID, docID.toLower(), {}, {}};
  return location;
}

const QString& QuilletsSearchController::loweredDocID(const Quillet& note) { return locationOf(note).loweredDocID; }

QuilletsSearchController::Location& QuilletsSearchController::locationWithPath(const Quillet& note) {
  Location& location = locationOf(note);
  // Until the names are let go, the application's name is the one the path was made with.
  if (!location.path.isEmpty() && location.pathNames == namesForgotten_) return location;
  const QString& name = displayName(location.bundleID);
  if (location.path.isEmpty() || location.displayName != name) {
    location.displayName = name;
    location.path = NoteFileAccess::shared().noteFilePath(location.bundleID, location.docID);
  }
  location.pathNames = namesForgotten_;
  return location;
}

QuilletsSearchController::Quillets QuilletsSearchController::noteMatches(const Quillets& records, const QString& lowered) {
  Quillets out;
  if (lowered.isEmpty()) return out;
  const TextMatcher matcher(lowered);
  for (const auto& q : records) {
    Location& location = locationWithPath(*q);
    if (matcher.isIn(texts_.textAt(location.path, "rawText()", location.text).lowered)) out.push_back(q);
  }
  return out;
}

}  // namespace quillet
