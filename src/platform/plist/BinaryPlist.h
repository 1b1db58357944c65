#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// A read-only view of a binary property list ("bplist00") that reads only the objects asked for,
// straight from the bytes: reading a keyed archive of thousands of URLs this way takes a fraction
// of building the whole tree. Every offset, length and reference is checked against the bytes;
// a malformed object reads as absent or of no type. Only std, no Qt.
class BinaryPlist {
 public:
  using Ref = std::uint64_t;  // an object's index in the offset table
  static constexpr Ref kNone = ~Ref(0);

  enum class Type { None, Dict, Array, String, UInt, UID, Data, Other };

  // No value unless `bytes` is a well-formed binary property list's frame. `bytes` must outlive the view.
  static std::optional<BinaryPlist> open(std::string_view bytes);

  Ref top() const { return top_; }
  Type type(Ref ref) const;

  // The number of entries of a dictionary; 0 for anything else.
  std::size_t dictSize(Ref dict) const;
  // The value under `key` of a dictionary, or kNone.
  Ref dictItem(Ref dict, std::string_view key) const;
  // The values under `count` keys of one dictionary, read in one pass over its entries: each the
  // same as dictItem would give (the first entry of that key), or kNone. At most 64 keys.
  // `keyObjects`, where given, holds `count` references the caller keeps across calls on this
  // list (kNone at first): the objects found to hold each key. A writer stores each distinct
  // string once, so the dictionaries of a long list are then matched without reading their keys.
  void dictItems(Ref dict, const std::string_view* keys, Ref* values, std::size_t count,
                 Ref* keyObjects = nullptr) const;
  // The members of an array in order; empty for anything else.
  std::vector<Ref> arrayItems(Ref array) const;
  // An ASCII or UTF-16 string as UTF-8.
  bool string(Ref ref, std::string* out) const;
  // The same without copying an ASCII string: `out` views the bytes themselves, or `scratch`,
  // where a UTF-16 string is converted.
  bool string(Ref ref, std::string_view* out, std::string* scratch) const;
  // An unsigned integer of up to 8 bytes.
  bool uinteger(Ref ref, std::uint64_t* out) const;
  bool uid(Ref ref, std::uint64_t* out) const;
  // The bytes of a data object, inside the viewed bytes.
  bool data(Ref ref, std::string_view* out) const;

 private:
  struct Object {
    std::uint8_t kind = 0;  // the marker's high nibble
    std::uint8_t info = 0;  // its low nibble
    std::uint64_t count = 0;  // elements, bytes or characters, as the kind says
    std::size_t body = 0;     // offset of what follows the marker and the count
  };
  std::optional<Object> object(Ref ref) const;
  std::optional<std::uint64_t> readUInt(std::size_t at, std::size_t size) const;
  Ref refAt(std::size_t at) const;

  std::string_view bytes_;
  std::size_t offsetSize_ = 0, refSize_ = 0, tableAt_ = 0;
  std::uint64_t count_ = 0;
  Ref top_ = kNone;
};

}  // namespace quillet
