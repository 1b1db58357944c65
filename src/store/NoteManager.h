#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/AttributedString.h"
#include "store/Note.h"

namespace quillet {

class NoteSearchController;
class NotificationCenter;
class ObjectStore;
class UserDefaults;

// The free-standing notes of the browser's Notes tab: each a record beside its rich-text file
// <notes folder>/<name>.rtfd. Lists them (following the tab's search), numbers new ones, creates
// the welcome note, and creates, renames and deletes notes together with their files, posting
// "NoteAdded" (with the note) and "NoteDeleted".
//
// A name becomes a file name, so only a name that is one usable file name is taken: not empty,
// no "/" or NUL, not "." or "..", and short enough for the file system with its extension.
class NoteManager {
 public:
  struct DefaultsKeys {
    static constexpr const char* hasCreatedWelcomeNote = "hasCreatedWelcomeNote";
  };
  // The names are those the Notes tab declares.
  struct Notifications {};

  static constexpr const char* kWelcomeName = "Welcome";
  static constexpr const char* kWelcomeResource = "Welcome.rtfd";

  // Writes `text` as one RTF document at `path`, replacing what is there atomically.
  using RTFWriter = std::function<bool(const QString& path, const AttributedString& text, QString* error)>;

  struct Collaborators {
    std::shared_ptr<ObjectStore> store;        // null: the application's store
    UserDefaults* defaults = nullptr;          // null: the standard defaults
    NotificationCenter* center = nullptr;      // null: the default center
    RTFWriter writeRTF;                        // empty: the rich-text codec
  };

  NoteManager();
  explicit NoteManager(Collaborators collaborators);
  virtual ~NoteManager();
  NoteManager(const NoteManager&) = delete;
  NoteManager& operator=(const NoteManager&) = delete;

  static NoteManager& shared();

  NoteSearchController& searchController() { return *searchController_; }

  // While the Notes search is on, its results; otherwise every note in the store's order.
  virtual std::vector<std::shared_ptr<Note>> notes() const;
  // Copies the welcome package into the notes folder, records it (never a second record for the
  // same file), sets "hasCreatedWelcomeNote" and posts "NoteAdded".
  virtual void createWelcomeNote();
  virtual void createNotesFolderIfNeeded();
  // "" while no name holds "New Note", else the number of those names + 1.
  virtual QString newNoteNumberSuffix() const;

  // Writes an empty note file and stores a record named `name`; posts "NoteAdded" with it, also
  // when the store refused it. Null, with nothing written or posted, for an unusable name.
  std::shared_ptr<Note> createNoteWithName(const QString& name);
  // The empty note file's URL, written or not (logged); none for an unusable name.
  std::optional<QUrl> createFileForNoteNamed(const QString& name);
  // Deletes the record, then the file named by the note's name; posts "NoteDeleted". When the
  // store refuses, the file stays and nothing is posted.
  bool deleteNote(const std::shared_ptr<Note>& note);
  bool removeFileForNoteNamed(const QString& name);

  // A rename is noteFileIsAbsent, renameNoteFileForNote, then applyNoteRename; renameNote runs
  // all three. A name that is taken or unusable is refused and the old name stays.
  bool noteFileIsAbsent(const QString& name) const;
  // Moves <notes folder>/<current name>.rtfd to the new name; none when it cannot.
  std::optional<QUrl> renameNoteFileForNote(const std::shared_ptr<Note>& note, const QString& newName);
  // Records the new name and path; when the store refuses, the file is moved back.
  bool applyNoteRename(const std::shared_ptr<Note>& note, const QUrl& newFileURL, const QString& newName);
  bool renameNote(const std::shared_ptr<Note>& note, const QString& newName);

  static bool isUsableNoteName(const QString& name);
  QString notesFolderPath() const;
  // <notes folder>/<name>.rtfd; none for an unusable name.
  std::optional<QString> notePath(const QString& name) const;

 private:
  bool copyWelcomePackage(const QString& destination);

  std::unique_ptr<NoteSearchController> searchController_;
  std::shared_ptr<ObjectStore> store_;
  UserDefaults* defaults_;
  NotificationCenter* center_;
  RTFWriter writeRTF_;
};

}  // namespace quillet
