#pragma once

namespace quillet {

class UserDefaults;

// The one-time check of the context notes whose document id is a URL. Their files stay in the
// flat layout, where every reader and writer of note files looks for them; nothing is copied
// or changed. The step logs each such note whose file is missing and then sets its flag.
class URLNoteFileMigrator {
 public:
  struct DefaultsKeys {
    static constexpr const char* HasConvertedURLNotes = "HasConvertedURLNotes";
  };

  static bool hasConverted();
  // Stores true under the flag and synchronises the standard defaults.
  static void recordConversion();
  // Walks the stored context notes, then records the conversion. Without a database file there
  // are no notes: nothing is created and the flag is set. A database that exists but cannot be
  // opened is logged and leaves the flag unset, so the next start tries again.
  static void convertURLNoteFiles();
};

}  // namespace quillet
