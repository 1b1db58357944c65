#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/text/AttributedString.h"

namespace quillet {

class NotificationCenter;

// The texts of context notes that could not be saved, kept in memory until a save succeeds: a
// failed write (a full disk, a read-only folder) or a note that could not be created (the store
// refused its record). Every editor shows a note's pending text in place of its file, so what the
// user typed is not lost by leaving the note and coming back. Pending texts are tried again every
// few seconds, when an editor leaves the note and when the application quits.
//
// Notes are named by their application and document id, compared by canonical equivalence. The
// browser's free-standing notes are named by kFreeStandingNotes and the note's id, and say where
// their file is at each retry (a rename moves it).
class PendingNoteTexts : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRetryIntervalMs = 4000;
  // No application id holds this character, so a note id never meets a context note.
  static constexpr const char* kFreeStandingNotes = "\x01free-standing notes";
  // Where a note's file is now; none once the note is gone (its text is then dropped).
  using Locator = std::function<std::optional<QString>()>;

  explicit PendingNoteTexts(NotificationCenter& center, int retryIntervalMs = kRetryIntervalMs);
  ~PendingNoteTexts() override;
  static PendingNoteTexts& shared();

  // Writes `text` to `path`, the file of the stored note of the pair. A failure keeps the text as
  // the pair's pending text (and `error` says why); a success drops any pending text of the pair.
  bool save(const QString& bundleID, const QString& docID, const QString& path, const AttributedString& text,
            QString* error = nullptr);
  // The same for a note whose retries write to the file `locate` names then, creating nothing.
  bool save(const QString& bundleID, const QString& docID, Locator locate, const AttributedString& text,
            QString* error = nullptr);
  // Keeps `text` for a pair whose note could not be created; a retry creates it.
  void keepUncreated(const QString& bundleID, const QString& docID, const AttributedString& text);
  // Forgets the pair's pending text without saving it (the user emptied it).
  void discard(const QString& bundleID, const QString& docID) { drop(bundleID, docID); }

  bool isPending(const QString& bundleID, const QString& docID) const;
  std::optional<AttributedString> textFor(const QString& bundleID, const QString& docID) const;
  // Why the last attempt failed, for showing beside the note.
  QString errorFor(const QString& bundleID, const QString& docID) const;
  bool isEmpty() const { return entries_.empty(); }
  int count() const { return int(entries_.size()); }
  // The reason of the first pending text, for a message about all of them.
  QString firstError() const { return entries_.empty() ? QString() : entries_.begin()->second.error; }
  bool isRetryScheduled() const { return timer_.isActive(); }

  // Tries to save the pair's pending text again: into its note's file, creating the note first
  // when there is none. True when nothing of the pair is pending any more.
  bool retry(const QString& bundleID, const QString& docID);
  // Tries every pending text once; true when none is left.
  bool retryAll();

 signals:
  // A pending text of the pair reached its file: it is pending no longer.
  void saved(const QString& bundleID, const QString& docID);
  // The pair's pending state or text changed (kept, failed again or saved).
  void changed(const QString& bundleID, const QString& docID);

 private:
  struct Entry {
    QString bundleID, docID;
    AttributedString text;
    QString error;
    Locator locate;  // set for notes that retries must not create
  };
  using Key = std::pair<QString, QString>;
  static Key keyOf(const QString& bundleID, const QString& docID);
  void keep(const QString& bundleID, const QString& docID, const AttributedString& text, const QString& error,
            Locator locate = {});
  bool write(const QString& bundleID, const QString& docID, const QString& path, const AttributedString& text,
             QString* error, const Locator& locate);
  void drop(const QString& bundleID, const QString& docID);
  bool retry(const Key& key);
  void scheduleRetry();

  NotificationCenter& center_;
  std::map<Key, Entry> entries_;
  QTimer timer_;
};

}  // namespace quillet
