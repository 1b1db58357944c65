#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "store/TextMatcher.h"

namespace quillet {

class FileChangeWatcher;

// The plain text of note files, kept between searches so that a search need not decode every
// file again. An entry is used only while its file is unchanged. The folders of the cached files
// (up to the root, so that a renamed parent is noticed) and the package folders are watched for
// changes; an entry whose file, package or any parent changed is dropped when the next pass
// begins and read afresh. Where watching is not possible (no inotify, out of watches, a symbolic
// link whose target lies elsewhere) or events were lost, the file's identity, size and change
// times (and, for a package, those of its text file) are compared instead. Entries not looked up
// during a pass are dropped at its end, so the cache holds no more than the last search needed.
class NoteTextCache {
 public:
  struct Text {
    QString plain;
    MatchableText lowered;  // the Unicode lower-case mapping of `plain`
  };

 private:
  struct Signature {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0, ctimeNs = 0;
    bool isFolder = false;
    friend bool operator==(const Signature&, const Signature&) = default;
  };
  // How an entry is known to be current.
  enum class Trust {
    Watched,  // no change event has come for it
    Checked,  // compared with the file on every lookup
    Recheck,  // events were lost: compared once, then watched again
  };
  struct Entry {
    // What a pass reads of an unchanged entry, first and together.
    Trust trust = Trust::Checked;
    std::uint64_t pass = 0;
    Text text;
    QByteArray native;  // the path as the system calls take it
    Signature file, inner;
    QByteArray heldFolder, heldPackage;  // the folders this entry keeps watched
  };
  struct Folder {
    int watch = -1;
    int users = 0;  // entries in it, packages it is, and folders below it
    int entries = 0;  // entries in it and packages it is: only then can an entry be its child or itself
    bool watchedUp = false;  // all folders above it are watched
  };

  using Entries = std::unordered_map<QString, Entry>;

 public:
  NoteTextCache();
  ~NoteTextCache();
  NoteTextCache(const NoteTextCache&) = delete;
  NoteTextCache& operator=(const NoteTextCache&) = delete;

  // The text at `path`, read through the note-file reader (which logs an unreadable file,
  // naming `query`); empty when there is nothing there or it cannot be read. The reference
  // holds until the next call.
  const Text& textAt(const QString& path, const char* query);

  // Where the last look-up of one path found its entry. Kept by the caller beside its record, it
  // spares the next pass the look-up by path for as long as no entry has been dropped since.
  class Hint {
    friend class NoteTextCache;
    Entries::value_type* found = nullptr;
    QString path;  // the caller's own, so that an unchanged path is known without reading the entry's
    std::uint64_t drops = 0;
  };
  const Text& textAt(const QString& path, const char* query, Hint& hint);
  // Ask the processor ahead of time for what the next textAt() through `hint` reads, so that a
  // scan over many notes does not wait on each in turn: first the entry (several notes ahead),
  // then, once the entry is near, its text.
  // A hint taken before a drop may name a freed entry: it is left alone.
  void prefetchEntry(const Hint& hint) const {
    if (!hint.found || hint.drops != drops_) return;
    __builtin_prefetch(&hint.found->second.trust);
    __builtin_prefetch(&hint.found->second.text.lowered);
  }
  void prefetchText(const Hint& hint) const {
    if (hint.found && hint.drops == drops_) __builtin_prefetch(hint.found->second.text.lowered.latin1().constData());
  }

  // Takes in the changes made since the last pass.
  void beginPass();
  void endPass();

  qsizetype size() const { return qsizetype(entries_.size()); }
  void clear();

 private:
  static bool signatureOf(const char* path, Signature& out);
  static bool signaturesOf(const QByteArray& native, Signature& file, Signature& inner);
  void arm(const QString& path, Entry& entry);
  void disarm(Entry& entry);
  bool holdFolder(const QByteArray& path);
  void releaseFolder(const QByteArray& path);
  void takeEvents();
  void dropUnder(const QByteArray& target, bool exactOnly);
  Entries::iterator drop(Entries::iterator it);
  void markUsed(Entry& entry);

  Entries entries_;
  QHash<QByteArray, Folder> folders_;
  QMultiHash<int, QByteArray> folderOfWatch_;  // a folder reached by two paths has one watch
  std::unique_ptr<FileChangeWatcher> watcher_;
  std::uint64_t pass_ = 1;  // above a new entry's, so that only a look-up marks an entry used
  std::size_t used_ = 0;  // entries asked for during this pass
  std::uint64_t drops_ = 0;  // entries dropped so far: a hint taken before a drop may name a freed entry
  Text empty_;
};

}  // namespace quillet
