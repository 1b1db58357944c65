#include "store/NoteSearchController.h"

#include "platform/foundation/NotificationCenter.h"
#include "store/CreationStamp.h"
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
  if (isSearching() && db_) {
    const bool byNote = isFieldSelected(SearchFields::Note), byName = isFieldSelected(SearchFields::Name);
    // As typed, then in lower case; the search text is not empty here, nor is its lower case.
    const TextMatcher asTyped(searchText()), inLowerCase(searchText().toLower());
    const auto textMatches = [&](const QString& plain, const QString& lowered) {
      return asTyped.isIn(plain) || inLowerCase.isIn(lowered);
    };
    texts_.beginPass();
    for (const auto& note : db_->objects<Note>()) {
      bool hit = false;
      if (byNote && !note->filePath().isEmpty()) {
        const NoteTextCache::Text& text = texts_.textAt(note->filePath(), "rawText()");
        hit = textMatches(text.plain, text.lowered);
      }
      if (!hit && byName) {
        const QString name = CreationStamp::visibleName(note->name());
        hit = textMatches(name, name.toLower());
      }
      if (hit) found.push_back(note);
    }
    texts_.endPass();
  }
  results_ = std::move(found);
}

}  // namespace quillet
