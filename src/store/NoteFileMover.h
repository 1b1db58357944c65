#pragma once

namespace quillet {

// Brings the older edition's note files over: its whole "Quillets" folder is copied into the
// storage folder when the storage folder has none yet. The files keep the older flat names; the
// older edition's context notes are re-created at their current places by the browser-data
// migration.
class NoteFileMover {
 public:
  struct DefaultsKeys {
    static constexpr const char* MovedNoteFiles = "MovedNoteFiles";
  };

  NoteFileMover() = default;
  static NoteFileMover& shared();

  // True when there was nothing to copy (no older folder, or a "Quillets" folder already in the
  // storage folder) or the copy is complete; false when the copy failed, which leaves no
  // "Quillets" folder behind, so the next start can try again. Messages go to standard output.
  bool moveNoteFiles() const;
  // The stored flag "MovedNoteFiles"; nothing writes it.
  bool hasMovedNotes() const;
};

}  // namespace quillet
