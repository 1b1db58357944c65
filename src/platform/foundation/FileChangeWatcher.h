#pragma once

#include <QByteArray>
#include <QHash>
#include <vector>

namespace quillet {

// Changes in watched folders, read without blocking whenever the owner asks (Linux inotify; no
// thread of its own). A folder's watch sees its entries created, written, renamed or removed,
// and the folder itself removed or moved. When events were lost (the queue overflowed) or the
// watcher is not available, the owner must check the files itself.
class FileChangeWatcher {
 public:
  struct Event {
    int watch = -1;
    QByteArray name;      // the entry of the folder that changed; empty when `folderGone`
    bool folderGone = false;  // the watched folder itself was removed, moved or unmounted
  };

  FileChangeWatcher();
  ~FileChangeWatcher();
  FileChangeWatcher(const FileChangeWatcher&) = delete;
  FileChangeWatcher& operator=(const FileChangeWatcher&) = delete;

  bool isAvailable() const { return fd_ >= 0; }

  // Watches the folder at `path` (following a symbolic link to it); the same folder watched
  // twice gives the same id, and needs as many `unwatch` calls. -1 when it cannot be watched.
  int watch(const QByteArray& path);
  void unwatch(int watch);

  // The events queued since the last call. False when some were lost: then nothing watched can
  // be trusted to be unchanged.
  bool readEvents(std::vector<Event>& out);

  // Watchers made while this is set are unavailable, as on a system without inotify.
  static void setUnavailableForTesting(bool unavailable);

 private:
  int fd_ = -1;
  QHash<int, int> users_;  // watch id -> watch() calls not yet undone
};

}  // namespace quillet
