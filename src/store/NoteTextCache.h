#pragma once

#include <QHash>
#include <QString>
#include <cstdint>

namespace quillet {

// The plain text of note files, kept between searches so that a search need not decode every
// file again. An entry is used only while its file is unchanged: the file's identity, size and
// change times (and, for a package, those of its text file) are compared on every lookup, so a
// file written, replaced or removed since is read afresh. Entries not looked up during a pass
// are dropped at its end, so the cache holds no more than the last search needed.
class NoteTextCache {
 public:
  struct Text {
    QString plain;
    QString lowered;  // the Unicode lower-case mapping of `plain`
  };

  // The text at `path`, read through the note-file reader (which logs an unreadable file,
  // naming `query`); empty when there is nothing there or it cannot be read.
  const Text& textAt(const QString& path, const char* query);

  void beginPass() { ++pass_; }
  void endPass();

  qsizetype size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

 private:
  struct Signature {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0, ctimeNs = 0;
    bool isFolder = false;
    friend bool operator==(const Signature&, const Signature&) = default;
  };
  struct Entry {
    QByteArray native;  // the path as the system calls take it
    Signature file, inner;
    Text text;
    std::uint64_t pass = 0;
  };
  static bool signatureOf(const char* path, Signature& out);

  QHash<QString, Entry> entries_;
  std::uint64_t pass_ = 0;
  Text empty_;
};

}  // namespace quillet
