#pragma once

namespace quillet {

// What the status item shows: whether the current context has a note.
enum class NoteStatus {
  normal,    // the current context has no note
  hasNotes,  // the current context has a note
  hasTodos,  // nothing enters this state
};

// The name of the status item's image for a state, among the shipped images.
inline const char* imageNameFor(NoteStatus status) {
  switch (status) {
    case NoteStatus::hasNotes: return "statusBarHasNotesIcon";
    case NoteStatus::hasTodos: return "statusBarIconHasTodos";
    case NoteStatus::normal: break;
  }
  return "statusBarIcon";
}

}  // namespace quillet
