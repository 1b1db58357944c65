#pragma once

#include <optional>
#include <string>

namespace quillet {

// Reads one value of an application group's defaults without Qt: the property-list file of the
// suite in the user's configuration folder, the same file the application's UserDefaults writes.
class GroupDefaults {
 public:
  // Larger files are not read: a defaults file that big is not one the application wrote.
  static constexpr std::size_t kMaxFileSize = 64 * 1024 * 1024;

  explicit GroupDefaults(std::string path) : path_(std::move(path)) {}

  // "$XDG_CONFIG_HOME/<suite>.plist", with "~/.config" when the variable is unset or empty.
  static std::string defaultPath(const std::string& suite);

  const std::string& path() const { return path_; }

  // The data stored under `key`. No value when there is no file, no such key or a value of another
  // kind, or when the file cannot be read, is too large or is not a property-list dictionary; then
  // `problem` (if given) says which, naming the file.
  std::optional<std::string> dataForKey(const char* key, std::string* problem = nullptr) const;

 private:
  std::string path_;
};

}  // namespace quillet
