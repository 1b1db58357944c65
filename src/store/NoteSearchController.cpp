/*
 * Recomputes the list of matching notes from the store, testing a note's text before its name.
 * Both caches are bracketed by a pass, so unchanged notes are neither decoded nor lower-cased
 * again.
 */
#include "store/NoteSearchController.h"

#include "platform/foundation/NotificationCenter.h"
#include "store/RecordStore.h"
#include "store/TextMatcher.h"

namespace quillet {

NoteSearchController::NoteSearchController() : NoteSearchController(RecordStore::open(), NotificationCenter::defaultCenter()) {}

NoteSearchController::NoteSearchController(std::shared_ptr<ObjectStore> db, NotificationCenter& center)
    : SearchController(center, {{SearchFields::Name, "Name", [this](QAction* s) { filterName(s); }},
                                {SearchFields::Note, "Note", [this](QAction* s) { filterNote(s); }}}),
      db_(std::move(db)) {}

void NoteSearchController::computeResults() {
  std::vector<std::shared_ptr<Note>> found;
  // Ending the search lets go of the held notes and their names, while the cached texts stay for
  // the next search.
  if (!isSearching() || !db_) {
    searched_.clear();
    names_.clear();
  } else {
    const bool byNote = isFieldSelected(SearchFields::Note), byName = isFieldSelected(SearchFields::Name);
    // As typed, then in lower case; the search text is not empty here, nor is its lower case.
    const TextMatcher asTyped(searchText()), inLowerCase(searchText().toLower());
    const auto textMatches = [&](const QString& plain, const auto& lowered) {
      return asTyped.isIn(plain) || inLowerCase.isIn(lowered);
    };
    texts_.beginPass();
    names_.beginPass();
    // The previous list is released only after the store has answered, so notes still held can be
    // found in memory.
    searched_ = db_->objects<Note>();
    for (const auto& note : searched_) {
      bool hit = false;
      if (byNote && !note->filePath().isEmpty()) {
        const NoteTextCache::Text& text = texts_.textAt(note->filePath(), "rawText()");
        hit = textMatches(text.plain, text.lowered);
      }
      // A name is looked up only when the text missed. With 10 cached names, 5 lookups keep them
      // all, while 4 make endPass drop the other 6.
      if (!hit && byName) {
        const MatchableNames::Name& name = names_.of(*note, note->name());
        hit = textMatches(name.visible, name.lowered);
      }
      if (hit) found.push_back(note);
    }
    names_.endPass();
    texts_.endPass();
  }
  results_ = std::move(found);
}

}  // namespace quillet
