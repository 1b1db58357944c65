#include "platform/foundation/FileChangeWatcher.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/log/Logger.h"

namespace quillet {

namespace {

std::atomic<bool> unavailableForTesting{false};

// Everything that can change what a reader of the folder's entries gets; reads are left out.
constexpr std::uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

}  // namespace

void FileChangeWatcher::setUnavailableForTesting(bool unavailable) { unavailableForTesting = unavailable; }

FileChangeWatcher::FileChangeWatcher() {
  if (unavailableForTesting) return;
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) QLOG_INFO("file changes are not watched: {}", QString::fromLocal8Bit(std::strerror(errno)));
}

FileChangeWatcher::~FileChangeWatcher() {
  if (fd_ >= 0) ::close(fd_);
}

int FileChangeWatcher::watch(const QByteArray& path) {
  if (fd_ < 0) return -1;
  const int wd = ::inotify_add_watch(fd_, path.constData(), kMask);
  if (wd < 0) {
    // Running out of watches is worth a line; a folder that is not there is not.
    if (errno == ENOSPC || errno == ENOMEM)
      QLOG_INFO("cannot watch more folders: {}", QString::fromLocal8Bit(std::strerror(errno)));
    return -1;
  }
  ++users_[wd];
  return wd;
}

void FileChangeWatcher::unwatch(int watch) {
  const auto it = users_.find(watch);
  if (it == users_.end()) return;
  if (--*it > 0) return;
  users_.erase(it);
  ::inotify_rm_watch(fd_, watch);  // fails harmlessly when the system already dropped it
}

bool FileChangeWatcher::readEvents(std::vector<Event>& out) {
  if (fd_ < 0) return false;
  bool complete = true;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) complete = false;
      break;
    }
    if (n == 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        complete = false;
        continue;
      }
      Event event;
      event.watch = e->wd;
      event.folderGone = (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0;
      if (!event.folderGone && e->len > 0) event.name = QByteArray(e->name);  // NUL-padded
      // The system has dropped this watch; a later unwatch must not remove a reused id.
      if (e->mask & IN_IGNORED) users_.remove(e->wd);
      out.push_back(std::move(event));
    }
  }
  return complete;
}

}  // namespace quillet
