#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The keyed archive (NSKeyedArchiver form) of an array of URLs: the stored form of the badge
// list, shared with the file-manager extension. Only std and libplist, no Qt, so that the
// extension can use it inside the file manager's process.
class KeyedURLArchive {
 public:
  // The largest archive either side handles: the writer makes none larger, the readers (the
  // application and the file-manager modules) refuse one larger. About 400,000 file URLs of a
  // hundred characters; the group's defaults file, which holds it, may be larger still.
  static constexpr std::size_t kMaxSize = 48 * 1024 * 1024;

  // A binary property list whose root object is an NSArray of NSURL, each an absolute URL
  // string without a base. No value, with the reason in `error`, when `urls` holds an empty
  // string, one with NUL or one that is not UTF-8, or when the archive would exceed kMaxSize.
  static std::optional<std::string> encode(const std::vector<std::string>& urls, std::string* error = nullptr);

  // The URL strings in stored order. Strict: the archive must be exactly an NSArray or
  // NSMutableArray of NSURL objects without a base; anything else gives no value. `error`
  // receives the reason.
  static std::optional<std::vector<std::string>> decode(const std::string& bytes, std::string* error = nullptr);

  // The same strict reading without a copy of each string: `each` sees the URL strings in stored
  // order, each view lasting only for the call. False, with the reason in `error`, when decode
  // gives no value; the strings seen by then are not a list.
  static bool decodeEach(std::string_view bytes, const std::function<void(std::string_view)>& each,
                         std::string* error = nullptr);
};

}  // namespace quillet
