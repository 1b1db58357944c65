#include "notewindow/PendingNoteTexts.h"

#include "platform/foundation/CanonicalString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"
#include "platform/text/RTFD.h"
#include "store/NoteContext.h"
#include "store/Quillet.h"
#include "store/QuilletManager.h"
#include "store/RTFFileManager.h"

namespace quillet {

PendingNoteTexts::PendingNoteTexts(NotificationCenter& center, int retryIntervalMs) : center_(center) {
  // Single shot, so a slow round of retries cannot pile up timeouts; scheduleRetry arms it again
  // while texts remain.
  timer_.setSingleShot(true);
  timer_.setInterval(retryIntervalMs);
  connect(&timer_, &QTimer::timeout, this, [this] { retryAll(); });
  // A note that is gone must not come back from a retry.
  center_.addObserver(QLatin1String(QuilletManager::Notifications::QuilletDeleted), this, [this](const Notification& n) {
    if (const NoteContext* context = n.objectAs<NoteContext>()) drop(context->appID, context->docID);
  });
}

// The observer's lambda captures `this`, so it must not outlive the object.
PendingNoteTexts::~PendingNoteTexts() { center_.removeObserver(this); }

PendingNoteTexts& PendingNoteTexts::shared() {
  return Shared<PendingNoteTexts>::get([] { return new PendingNoteTexts(NotificationCenter::defaultCenter()); });
}

// An é stored as one code point and an e with a combining accent give the same key. Entry keeps
// the ids as they were passed, for the signals and for creating the note.
PendingNoteTexts::Key PendingNoteTexts::keyOf(const QString& bundleID, const QString& docID) {
  return {canonicalForm(bundleID), canonicalForm(docID)};
}

bool PendingNoteTexts::save(const QString& bundleID, const QString& docID, const QString& path,
                            const AttributedString& text, QString* error) {
  // The empty locator marks a note that retries look up, and if need be create, through
  // QuilletManager.
  return write(bundleID, docID, path, text, error, {});
}

bool PendingNoteTexts::save(const QString& bundleID, const QString& docID, Locator locate, const AttributedString& text,
                            QString* error) {
  // Asked at each attempt, so a moved file is followed. No path drops the text and still returns
  // false; retry tells this from a failed write by looking for the entry.
  const std::optional<QString> path = locate ? locate() : std::nullopt;
  if (!path) {
    drop(bundleID, docID);
    if (error) *error = QStringLiteral("the note has no file");
    return false;
  }
  return write(bundleID, docID, *path, text, error, locate);
}

bool PendingNoteTexts::write(const QString& bundleID, const QString& docID, const QString& path,
                             const AttributedString& text, QString* error, const Locator& locate) {
  QString why;
  if (RTFD::write(path, text, &why)) {
    // Only a text that was pending is announced: an ordinary save that succeeds emits nothing.
    // `changed` comes from drop first, then `saved`, and both find the entry already gone.
    if (entries_.count(keyOf(bundleID, docID))) {
      drop(bundleID, docID);
      emit saved(bundleID, docID);
    }
    return true;
  }
  keep(bundleID, docID, text, why, locate);
  if (error) *error = why;
  return false;
}

void PendingNoteTexts::keepUncreated(const QString& bundleID, const QString& docID, const AttributedString& text) {
  keep(bundleID, docID, text, QStringLiteral("the note could not be stored"));
}

void PendingNoteTexts::keep(const QString& bundleID, const QString& docID, const AttributedString& text,
                            const QString& error, Locator locate) {
  // Replaces any older text of the pair, so only the latest is ever retried.
  entries_[keyOf(bundleID, docID)] = Entry{bundleID, docID, text, error, std::move(locate)};
  scheduleRetry();
  emit changed(bundleID, docID);
}

void PendingNoteTexts::drop(const QString& bundleID, const QString& docID) {
  if (entries_.erase(keyOf(bundleID, docID)) == 0) return;
  if (entries_.empty()) timer_.stop();
  emit changed(bundleID, docID);
}

bool PendingNoteTexts::isPending(const QString& bundleID, const QString& docID) const {
  return entries_.count(keyOf(bundleID, docID)) > 0;
}

std::optional<AttributedString> PendingNoteTexts::textFor(const QString& bundleID, const QString& docID) const {
  const auto it = entries_.find(keyOf(bundleID, docID));
  if (it == entries_.end()) return std::nullopt;
  return it->second.text;
}

QString PendingNoteTexts::errorFor(const QString& bundleID, const QString& docID) const {
  const auto it = entries_.find(keyOf(bundleID, docID));
  return it == entries_.end() ? QString() : it->second.error;
}

bool PendingNoteTexts::retry(const QString& bundleID, const QString& docID) { return retry(keyOf(bundleID, docID)); }

bool PendingNoteTexts::retry(const Key& key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return true;
  // A copy, because save and the observers of a new note can erase or replace the entry while its
  // text is still needed.
  const Entry entry = it->second;
  if (entry.locate) {
    QString error;
    if (save(entry.bundleID, entry.docID, entry.locate, entry.text, &error)) return true;
    if (!entries_.count(key)) return true;  // the note is gone
    QLOG_ERROR("could not save the text of a note again: {}; it stays pending", error);
    return false;
  }
  QuilletManager& manager = QuilletManager::shared();
  std::shared_ptr<Quillet> note = manager.noteFor(entry.bundleID, entry.docID);
  // Creation writes the text as the note's first file; the write below makes it the package
  // every later save writes, and replaces a file that was already there without a record.
  if (!note) note = manager.createNote(entry.bundleID, entry.docID, entry.text);
  // This return and the one for a missing URL come before save, so the entry stays untouched and
  // keeps its earlier error.
  if (!note) {
    QLOG_ERROR("the note of ({}, {}) still cannot be created; its text stays pending", entry.bundleID, entry.docID);
    return false;
  }
  const std::optional<QUrl> url = RTFFileManager::shared().fileURLFor(note->appBundleID(), note->docID());
  if (!url) {
    QLOG_ERROR("the note of ({}, {}) has no file it can be written to; its text stays pending", entry.bundleID,
               entry.docID);
    return false;
  }
  // Creating the note announced it; an observer may have saved or dropped the text meanwhile.
  if (!entries_.count(key)) return true;
  QString error;
  if (!save(note->appBundleID(), note->docID(), url->toLocalFile(), entry.text, &error)) {
    QLOG_ERROR("could not save {} again: {}; its text stays pending", url->toLocalFile(), error);
    return false;
  }
  QLOG_INFO("saved the pending text of {}", url->toLocalFile());
  return true;
}

bool PendingNoteTexts::retryAll() {
  // The keys are collected first, since each retry may erase from the map; a key that has vanished
  // by its turn counts as done.
  std::vector<Key> keys;
  for (const auto& [key, entry] : entries_) keys.push_back(key);
  for (const Key& key : keys) retry(key);
  // A failed write has armed the timer through keep, but a note that could not be created has not,
  // so it is armed here too.
  scheduleRetry();
  return entries_.empty();
}

void PendingNoteTexts::scheduleRetry() {
  // A running timer is left alone, so steady failures cannot put off the retry: with 4000 ms,
  // texts kept at 0 and at 3000 ms are both tried at 4000 ms.
  if (!entries_.empty() && !timer_.isActive()) timer_.start();
}

}  // namespace quillet
