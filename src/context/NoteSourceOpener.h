#pragma once

#include <QString>

namespace quillet {

class Quillet;

// Brings back what a context note belongs to: the application of an application note, the
// document of a document note, through the shared workspace.
class NoteSourceOpener {
 public:
  // An application note launches its application. A document note opens its document when the
  // id is an http, https or file URL, or an absolute path of a file that exists; any other id
  // opens nothing. Failures are logged; false says there was one, and `whyNot` what it was.
  static bool openSourceOf(const Quillet& note, QString* whyNot = nullptr);
};

}  // namespace quillet
