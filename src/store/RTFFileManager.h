#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "platform/text/AttributedString.h"
#include "store/URLProvider.h"

namespace quillet {

// Where context notes keep their rich text, and the creation and removal of those files.
// A note's file is the notes folder + the application's display name + the document's relative
// name + ".rtfd". A location with a "." or ".." segment (which could leave its folder or land on
// another note's file), with NUL, or empty is none at all: such a document id gets no file. A name component longer than a file name may be is
// shortened to a prefix, "~" and a hash of the whole component, so it can still be written.
class RTFFileManager {
 public:
  // Turns a note's content into one RTF document.
  using RTFWriter = std::function<std::optional<QByteArray>(const AttributedString&)>;

  static constexpr int kMaxComponentBytes = 255;

  explicit RTFFileManager(RTFWriter writer = {});
  static RTFFileManager& shared();

  // The flat layout for a URL document id, the hierarchical one for every other.
  std::optional<QUrl> fileURLFor(const QString& bundleID, const QString& docID) const;
  std::optional<QUrl> flatFileURLFor(const QString& bundleID, const QString& docID) const;
  std::optional<QUrl> hierarchalFileURLFor(const QString& bundleID, const QString& docID) const;

  void createAppContainerFolderFor(const QString& bundleID) const;
  bool createFileFor(const QString& bundleID, const QString& docID, const AttributedString& content) const;
  bool removeFileForNote(const QString& bundleID, const QString& docID) const;
  // After a note's file is gone: removes the folders between its place and the application's
  // folder that are now empty, innermost first; stops at the first that is not.
  void removeEmptyFoldersAbove(const QString& bundleID, const QString& docID) const;
  // True when the folder can go: no visible entries and no hidden folder or hidden note file.
  bool canRemove(const QUrl& folder) const;
  bool ifEmptyRemoveDirectoryFor(const QString& bundleID) const;
  // Removes what saves that were interrupted (a crash, a kill) left in the context-note and
  // free-standing-note folders; what a save still going on may own is kept.
  static void removeStaleTemporaries();

  std::optional<QUrl> oldFileURLForBundleID(const QString& bundleID, const QString& docID) const;
  std::optional<QUrl> rtfFileURLForNoteWithNamed(const QString& name) const;
  std::optional<QUrl> oldRTFFileURLForNoteWithNamed(const QString& name) const;

  // Whether the folder at `path` is where other notes live (it holds folders or note files),
  // rather than one note's package.
  static bool holdsOtherNotes(const QString& path);

  // `component` itself when it fits in kMaxComponentBytes of UTF-8, else its shortened form,
  // which keeps a trailing ".rtfd".
  static QString fittingComponent(const QString& component);

 private:
  // The application's folder in `notesFolder`, ending in "/".
  static QString appFolderPath(const QString& bundleID, const QUrl& notesFolder = URLProvider::quilletStorageURL());

  RTFWriter writer_;
};

}  // namespace quillet
