#include "store/NoteTextCache.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include "platform/foundation/FileChangeWatcher.h"
#include "store/NoteFileAccess.h"

namespace quillet {

namespace {

QByteArray parentOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray childOf(const QByteArray& folder, const QByteArray& name) {
  return folder == "/" ? "/" + name : folder + '/' + name;
}

bool isSymLink(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

NoteTextCache::NoteTextCache() : watcher_(std::make_unique<FileChangeWatcher>()) {}

NoteTextCache::~NoteTextCache() = default;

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

bool NoteTextCache::signaturesOf(const QByteArray& native, Signature& file, Signature& inner) {
  if (!signatureOf(native.constData(), file)) return false;
  // A package's text can change in place without touching the folder itself.
  inner = {};
  if (file.isFolder) signatureOf((native + "/TXT.rtf").constData(), inner);
  return true;
}

bool NoteTextCache::holdFolder(const QByteArray& path) {
  if (const auto it = folders_.find(path); it != folders_.end()) {
    ++it->users;
    return it->watch >= 0 && it->watchedUp;
  }
  // Parents first: a rename of this folder between the two watches is then seen in its parent.
  const bool parentWatched = path == "/" || holdFolder(parentOf(path));
  Folder folder;
  folder.users = 1;
  folder.watch = watcher_->watch(path);
  folder.watchedUp = parentWatched;
  if (folder.watch >= 0) folderOfWatch_.insert(folder.watch, path);
  folders_.insert(path, folder);
  return folder.watch >= 0 && parentWatched;
}

void NoteTextCache::releaseFolder(const QByteArray& path) {
  const auto it = folders_.find(path);
  if (it == folders_.end() || --it->users > 0) return;
  if (it->watch >= 0) {
    watcher_->unwatch(it->watch);
    folderOfWatch_.remove(it->watch, path);
  }
  folders_.erase(it);
  if (path != "/") releaseFolder(parentOf(path));
}

// Watches come before the file is looked at, so no change after the look goes unseen.
void NoteTextCache::arm(const QString& path, Entry& entry) {
  disarm(entry);
  entry.trust = Trust::Checked;
  // Events name clean absolute paths; another spelling could not be matched to them.
  if (!watcher_->isAvailable() || !path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path) return;
  struct stat st {};
  // A link's target can change without an event in the link's folder.
  if (::lstat(entry.native.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return;
  entry.heldFolder = parentOf(entry.native);
  bool watched = holdFolder(entry.heldFolder);
  ++folders_[entry.heldFolder].entries;
  if (S_ISDIR(st.st_mode)) {
    entry.heldPackage = entry.native;
    watched = holdFolder(entry.heldPackage) && watched && !isSymLink(entry.native + "/TXT.rtf");
    ++folders_[entry.heldPackage].entries;
  }
  if (watched) entry.trust = Trust::Watched;
}

void NoteTextCache::disarm(Entry& entry) {
  for (const QByteArray* held : {&entry.heldPackage, &entry.heldFolder}) {
    if (held->isEmpty()) continue;
    if (const auto it = folders_.find(*held); it != folders_.end()) --it->entries;
    releaseFolder(*held);
  }
  entry.heldPackage.clear();
  entry.heldFolder.clear();
}

NoteTextCache::Entries::iterator NoteTextCache::drop(Entries::iterator it) {
  disarm(it->second);
  if (it->second.pass == pass_) --used_;
  ++drops_;
  return entries_.erase(it);
}

void NoteTextCache::dropUnder(const QByteArray& target, bool exactOnly) {
  if (exactOnly) {
    if (const auto it = entries_.find(QFile::decodeName(target)); it != entries_.end()) drop(it);
    return;
  }
  const QByteArray prefix = target == "/" ? target : target + '/';
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.native == target || it->second.native.startsWith(prefix)) it = drop(it);
    else ++it;
  }
}

void NoteTextCache::takeEvents() {
  if (!watcher_->isAvailable()) return;
  std::vector<FileChangeWatcher::Event> events;
  if (!watcher_->readEvents(events)) {
    // Changes were lost: every entry is compared with its file once, and watched again.
    for (auto& [path, entry] : entries_) {
      disarm(entry);
      entry.trust = Trust::Recheck;
    }
    return;
  }
  for (const auto& event : events) {
    const QList<QByteArray> folders = folderOfWatch_.values(event.watch);
    for (const QByteArray& folder : folders) {
      if (event.folderGone) {
        dropUnder(folder, false);
        continue;
      }
      const QByteArray target = childOf(folder, event.name);
      // A folder on the way to cached files takes everything below it along.
      if (folders_.contains(target)) dropUnder(target, false);
      // Most events in the folders on the way (the home folder, say) concern no entry at all.
      const auto watched = folders_.constFind(folder);
      if (watched == folders_.cend() || watched->entries == 0) continue;
      dropUnder(target, true);
      // A package whose contents changed.
      dropUnder(folder, true);
    }
  }
}

void NoteTextCache::beginPass() {
  ++pass_;
  used_ = 0;
  takeEvents();
}

const NoteTextCache::Text& NoteTextCache::textAt(const QString& path, const char* query) {
  Hint none;
  return textAt(path, query, none);
}

const NoteTextCache::Text& NoteTextCache::textAt(const QString& path, const char* query, Hint& hint) {
  const bool samePath = (path.constData() == hint.path.constData() && path.size() == hint.path.size()) ||
                        (hint.found && hint.found->first == path);
  if (hint.found && hint.drops == drops_ && samePath && hint.found->second.trust == Trust::Watched) {
    markUsed(hint.found->second);
    return hint.found->second.text;
  }
  hint = {};
  if (path.isEmpty()) return empty_;
  auto it = entries_.find(path);
  if (it != entries_.end()) {
    Entry& found = it->second;
    const bool watched = found.trust == Trust::Watched;
    if (found.trust == Trust::Recheck) arm(path, found);
    Signature file, inner;
    if (!watched && !signaturesOf(found.native, file, inner)) {
      drop(it);
      return empty_;
    }
    if (watched || (found.file == file && found.inner == inner)) {
      markUsed(found);
      hint.found = &*it;
      hint.path = path;
      hint.drops = drops_;
      return found.text;
    }
    drop(it);
  }
  Entry entry;
  entry.native = QFile::encodeName(path);
  arm(path, entry);
  if (!signaturesOf(entry.native, entry.file, entry.inner)) {
    disarm(entry);
    return empty_;
  }
  if (const auto text = NoteFileAccess::shared().readText(path, query)) {
    entry.text.plain = text->string();
    entry.text.lowered = MatchableText(entry.text.plain.toLower());
  }
  const auto inserted = entries_.insert_or_assign(path, std::move(entry)).first;
  markUsed(inserted->second);
  hint.found = &*inserted;
  hint.path = path;
  hint.drops = drops_;
  return inserted->second.text;
}

void NoteTextCache::markUsed(Entry& entry) {
  if (entry.pass == pass_) return;
  entry.pass = pass_;
  ++used_;
}

void NoteTextCache::endPass() {
  // Most passes ask for every entry again: then there is nothing to sweep.
  if (used_ == entries_.size()) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.pass != pass_) it = drop(it);
    else ++it;
  }
}

void NoteTextCache::clear() {
  for (auto it = entries_.begin(); it != entries_.end();) it = drop(it);
}

}  // namespace quillet
