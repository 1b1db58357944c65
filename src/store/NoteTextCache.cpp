#include "store/NoteTextCache.h"

#include <QFile>
#include <sys/stat.h>

#include "store/NoteFileAccess.h"

namespace quillet {

bool NoteTextCache::signatureOf(const char* path, Signature& out) {
  struct stat st {};
  if (::stat(path, &st) != 0) return false;
  out.device = std::uint64_t(st.st_dev);
  out.inode = std::uint64_t(st.st_ino);
  out.size = std::uint64_t(st.st_size);
  out.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out.ctimeNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  out.isFolder = S_ISDIR(st.st_mode);
  return true;
}

const NoteTextCache::Text& NoteTextCache::textAt(const QString& path, const char* query) {
  if (path.isEmpty()) return empty_;
  auto it = entries_.find(path);
  const QByteArray native = it != entries_.end() ? it->native : QFile::encodeName(path);
  Signature file;
  if (!signatureOf(native.constData(), file)) {
    if (it != entries_.end()) entries_.erase(it);
    return empty_;
  }
  // A package's text can change in place without touching the folder itself.
  Signature inner;
  if (file.isFolder) signatureOf((native + "/TXT.rtf").constData(), inner);
  if (it != entries_.end() && it->file == file && it->inner == inner) {
    it->pass = pass_;
    return it->text;
  }
  Entry entry{native, file, inner, {}, pass_};
  if (const auto text = NoteFileAccess::shared().readText(path, query)) {
    entry.text.plain = text->string();
    entry.text.lowered = entry.text.plain.toLower();
  }
  return entries_.insert(path, std::move(entry)).value().text;
}

void NoteTextCache::endPass() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->pass != pass_) it = entries_.erase(it);
    else ++it;
  }
}

}  // namespace quillet
