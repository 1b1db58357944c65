#pragma once

#include <memory>
#include <vector>

#include "store/MatchableNames.h"
#include "store/Note.h"
#include "store/NoteTextCache.h"
#include "store/SearchController.h"

namespace quillet {

class ObjectStore;

// The search over free-standing notes: by the visible part of the name and by the note's text,
// each first as typed and then in lower case. Note text is never written to the log.
class NoteSearchController : public SearchController {
 public:
  struct SearchFields {
    static constexpr std::uint64_t Name = 1;
    static constexpr std::uint64_t Note = 2;
  };

  // On the application's store.
  NoteSearchController();
  NoteSearchController(std::shared_ptr<ObjectStore> db, NotificationCenter& center);

  // The last refresh's results, without the notes deleted since.
  std::vector<std::shared_ptr<Note>> results() const { return withoutDeleted(results_); }

  void filterName(QAction* sender) { toggleField(sender, SearchFields::Name); }
  void filterNote(QAction* sender) { toggleField(sender, SearchFields::Note); }

 protected:
  void computeResults() override;

 private:
  std::shared_ptr<ObjectStore> db_;
  std::vector<std::shared_ptr<Note>> results_;
  // Every note the last refresh read, held so that the next keystroke finds them in memory
  // instead of reading each one back from the file (a note nobody holds is let go).
  std::vector<std::shared_ptr<Note>> searched_;
  MatchableNames names_;
  NoteTextCache texts_;
};

}  // namespace quillet
