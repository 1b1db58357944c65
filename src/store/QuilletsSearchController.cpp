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

// Delegates first, so the three fields are set up even when the store can't be opened. db_ then
// stays null, and all() turns that into an empty list.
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

// The reference points into the hash, so it holds only until the next insert or clear.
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
    linedUp_.clear();
    locations_.clear();
  } else {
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
  if (it == loweredNames_.end()) it = loweredNames_.insert(bundleID, displayName(bundleID).toLower());
  return *it;
}

QuilletsSearchController::Quillets QuilletsSearchController::appMatches(const Quillets& records, const QString& lowered) {
  lineUp(records);
  Quillets out;
  for (size_t i = 0; i < records.size(); ++i)
    if (matches(loweredDisplayName(locations_[i].bundleID), lowered)) out.push_back(records[i]);
  return out;
}

QuilletsSearchController::Quillets QuilletsSearchController::docMatches(const Quillets& records, const QString& lowered) {
  lineUp(records);
  Quillets out;
  for (size_t i = 0; i < records.size(); ++i)
    if (matches(locations_[i].loweredDocID, lowered)) out.push_back(records[i]);
  return out;
}

void QuilletsSearchController::lineUp(const Quillets& records) {
  const NoteFileAccess& access = NoteFileAccess::shared();
  if (&access != locationsFrom_) {
    linedUp_.clear();
    locations_.clear();
    locationsFrom_ = &access;
  }
  const std::uint64_t writes = db_ ? db_->writesBegun() : 0;
  bool same = db_.get() == linedUpIn_ && writes == linedUpWrites_ && records.size() == linedUp_.size();
  for (size_t i = 0; same && i < records.size(); ++i) same = records[i] == linedUp_[i];
  if (same) return;
  // A record that stays keeps its location, and with it its path and its text's hint.
  QHash<const Quillet*, Location> known;
  known.reserve(qsizetype(locations_.size()));
  for (size_t i = 0; i < locations_.size(); ++i) known.insert(linedUp_[i].get(), std::move(locations_[i]));
  locations_.clear();
  locations_.reserve(records.size());
  for (const auto& q : records) {
    const QString bundleID = q->appBundleID(), docID = q->docID();
    const auto it = known.find(q.get());
    if (it != known.end() && it->bundleID == bundleID && it->docID == docID && !it->loweredDocID.isNull()) {
      locations_.push_back(std::move(*it));
      known.erase(it);  // a record listed twice gets a location of its own
    } else {
      Location location;
      location.bundleID = bundleID;
      location.docID = docID;
      location.loweredDocID = docID.toLower();
      locations_.push_back(std::move(location));
    }
  }
  linedUp_ = records;
  linedUpIn_ = db_.get();
  linedUpWrites_ = writes;
}

QuilletsSearchController::Location& QuilletsSearchController::withPath(Location& location) {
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
  lineUp(records);
  const TextMatcher matcher(lowered);
  // The cache entries and texts lie scattered: each is asked for a few notes before it is read.
  constexpr size_t kEntryAhead = 8, kTextAhead = 4;
  const size_t n = locations_.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kEntryAhead < n) texts_.prefetchEntry(locations_[i + kEntryAhead].text);
    if (i + kTextAhead < n) texts_.prefetchText(locations_[i + kTextAhead].text);
    Location& location = withPath(locations_[i]);
    if (matcher.isIn(texts_.textAt(location.path, "rawText()", location.text).lowered)) out.push_back(records[i]);
  }
  return out;
}

}  // namespace quillet
