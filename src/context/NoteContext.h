#pragma once

#include <QString>

namespace quillet {

// What is in front: an application (appID) and, when known, its document (docID; empty for an
// application context). Equal when both texts are equal, compared plainly.
struct NoteContext {
  QString appID;
  QString docID;

  friend bool operator==(const NoteContext&, const NoteContext&) = default;
};

}  // namespace quillet
