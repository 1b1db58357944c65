#pragma once

namespace quillet {

class Quillet;

// Brings back what a context note belongs to: the application of an application note, the
// document of a document note, through the shared workspace.
class NoteSourceOpener {
 public:
  // An application note launches its application. A document note opens its document when the
  // id is an http, https or file URL, or an absolute path of a file that exists; any other id
  // opens nothing. Failures are logged, never returned.
  static void openSourceOf(const Quillet& note);
};

}  // namespace quillet
