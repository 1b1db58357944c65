#include "finder_extension/GroupDefaults.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <memory>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/plist/BinaryPlist.h"
#include "platform/plist/KeyedURLArchive.h"

namespace quillet {
namespace {

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};

// Closes the descriptor on whichever return dataForKey leaves by.
struct FdClose {
  int fd;
  ~FdClose() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

static_assert(GroupDefaults::kMaxFileSize > KeyedURLArchive::kMaxSize,
              "the defaults file must be able to hold the largest badge list the application writes");

std::string GroupDefaults::defaultPath(const std::string& suite) {
  // Qt's configuration folder is computed the same way, so both processes open one file.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string folder = config && *config ? std::string(config) : std::string(g_get_home_dir()) + "/.config";
  return folder + "/" + suite + ".plist";
}

std::optional<std::string> GroupDefaults::dataForKey(const char* key, std::string* problem) const {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  auto noKey = [&] { return path_ + ": no value under \"" + key + "\""; };
  auto notData = [&] { return path_ + ": the value under \"" + key + "\" is not data"; };
  if (problem) problem->clear();
  // Never through a link, and a pipe must not hold the file manager's thread.
  FdClose file{::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
  if (file.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return fail(path_ + ": no such file");
    if (errno == ELOOP) return fail(path_ + ": a symbolic link; it is not followed");
    return fail(path_ + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(path_ + ": not a regular file");
  if (std::size_t(st.st_size) > kMaxFileSize) return fail(path_ + ": too large to be a defaults file");

  // Read to the end rather than trusting the size: the application may be replacing the file.
  std::string bytes;
  bytes.reserve(std::size_t(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(path_ + ": " + std::strerror(errno));
    if (n == 0) break;
    bytes.append(buffer, std::size_t(n));
    if (bytes.size() > kMaxFileSize) return fail(path_ + ": too large to be a defaults file");
  }
  if (bytes.empty()) return fail(path_ + ": empty file");

  // The application writes binary lists; those are read in place, without building a tree.
  if (const auto binary = BinaryPlist::open(bytes)) {
    if (binary->type(binary->top()) != BinaryPlist::Type::Dict) return fail(path_ + ": not a property-list dictionary");
    std::string_view data;
    const BinaryPlist::Ref value = binary->dictItem(binary->top(), key);
    if (value == BinaryPlist::kNone) return fail(noKey());
    if (!binary->data(value, &data)) return fail(notData());
    return std::string(data);
  }
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), uint32_t(bytes.size()), &parsed);
  std::unique_ptr<void, PlistFree> root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return fail(path_ + ": not a property-list dictionary");

  plist_t value = plist_dict_get_item(root.get(), key);
  if (!value) return fail(noKey());
  if (plist_get_node_type(value) != PLIST_DATA) return fail(notData());
  uint64_t length = 0;
  const char* data = plist_get_data_ptr(value, &length);
  if (!data && length != 0) return fail(notData());
  return std::string(data ? data : "", std::size_t(length));
}

}  // namespace quillet
