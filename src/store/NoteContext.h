#pragma once

#include <QString>

namespace quillet {

// What is in front: an application (appID) and, when known, its document (docID; empty for an
// application context). Equal when both texts are equal, compared plainly. It is also the key the
// store files a note under, which is why it lives here and the context engine builds on it.
struct NoteContext {
  QString appID;
  QString docID;

  friend bool operator==(const NoteContext&, const NoteContext&) = default;
};

}  // namespace quillet
