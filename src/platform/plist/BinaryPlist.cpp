/*
 * Reads a binary property list in place and decodes an object only when it is asked for. open()
 * checks header and trailer and takes from the trailer where the offset table lies and how wide
 * its entries and the refs are. object() follows a ref through that table to a marker byte and
 * works out the kind, the count and where the body starts; the typed readers build on it and
 * report a wrong kind as absent, empty or false. Data and ASCII text come back as slices of the
 * input, which must outlive them.
 */
#include "platform/plist/BinaryPlist.h"

#include <algorithm>

namespace quillet {
namespace {

constexpr std::size_t kHeader = 8;   // "bplist00"
constexpr std::size_t kTrailer = 32;

// The upper four bits of an object's marker byte.
enum Kind : std::uint8_t { kInt = 0x1, kData = 0x4, kASCII = 0x5, kUTF16 = 0x6, kUID = 0x8, kArray = 0xA, kDict = 0xD };

// Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUTF8(std::string* out, std::uint32_t c) {
  if (c < 0x80) {
    out->push_back(char(c));
  } else if (c < 0x800) {
    out->push_back(char(0xC0 | (c >> 6)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(char(0xE0 | (c >> 12)));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else {
    out->push_back(char(0xF0 | (c >> 18)));
    out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  }
}

// The unsigned big-endian number of `size` bytes at `at`, when those bytes are there. Inlined:
// reading a long list calls this a score of times per entry, mostly for one or two bytes.
[[gnu::always_inline]] inline bool readBigEndian(std::string_view bytes, std::size_t at, std::size_t size,
                                                 std::uint64_t* out) {
  // Compares the size with what is left after `at`; the sum `at + size` could wrap around for a
  // huge offset.
  if (size == 0 || size > 8 || at > bytes.size() || bytes.size() - at < size) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  if (size == 1) {
    *out = p[0];
  } else if (size == 2) {
    *out = std::uint64_t(p[0]) << 8 | p[1];
  } else {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | p[i];
    *out = value;
  }
  return true;
}

}  // namespace

std::optional<std::uint64_t> BinaryPlist::readUInt(std::size_t at, std::size_t size) const {
  std::uint64_t value = 0;
  if (!readBigEndian(bytes_, at, size, &value)) return std::nullopt;
  return value;
}

std::optional<BinaryPlist> BinaryPlist::open(std::string_view bytes) {
  // With at least 40 bytes the trailer cannot overlap the header, and the fixed positions below
  // exist.
  if (bytes.size() < kHeader + kTrailer || bytes.substr(0, kHeader) != "bplist00") return std::nullopt;
  BinaryPlist p;
  p.bytes_ = bytes;
  const std::size_t trailer = bytes.size() - kTrailer;
  p.offsetSize_ = std::uint8_t(bytes[trailer + 6]);
  p.refSize_ = std::uint8_t(bytes[trailer + 7]);
  const auto count = p.readUInt(trailer + 8, 8), top = p.readUInt(trailer + 16, 8), table = p.readUInt(trailer + 24, 8);
  if (!count || !top || !table || p.offsetSize_ == 0 || p.offsetSize_ > 8 || p.refSize_ == 0 || p.refSize_ > 8) {
    return std::nullopt;
  }
  // The offset table lies between the objects and the trailer.
  if (*table < kHeader || *table > trailer || *count == 0 || *count > (trailer - *table) / p.offsetSize_ || *top >= *count) {
    return std::nullopt;
  }
  // The count was checked by division, as a product could overflow. Example: with the table at 80,
  // the trailer at 100 and two-byte offsets, at most 10 objects fit. object() relies on this when
  // it multiplies a ref by the offset size.
  p.count_ = *count;
  p.tableAt_ = std::size_t(*table);
  p.top_ = *top;
  return p;
}

std::optional<BinaryPlist::Object> BinaryPlist::object(Ref ref) const {
  std::uint64_t offset = 0;
  // The ref is tested first, so that the position computed from it falls inside the table. The
  // offset found there must point between header and table.
  if (ref >= count_ || !readBigEndian(bytes_, tableAt_ + std::size_t(ref) * offsetSize_, offsetSize_, &offset) ||
      offset < kHeader || offset >= tableAt_) {
    return std::nullopt;
  }
  Object o;
  std::size_t at = std::size_t(offset);
  // Example: 0x53 is ASCII text of three characters; in 0x5F the low bits are all set, so the
  // count follows separately.
  const std::uint8_t marker = std::uint8_t(bytes_[at++]);
  o.kind = marker >> 4;
  o.info = marker & 0x0F;
  o.count = o.info;
  if (o.kind == kInt || o.kind == kUID) {
    // An integer's low bits are an exponent, a UID's are its size less one: 0x12 is a four-byte
    // integer, 0x81 a two-byte UID.
    o.count = o.kind == kInt ? (std::uint64_t(1) << o.info) : std::uint64_t(o.info) + 1;
  } else if (o.info == 0x0F && (o.kind == kData || o.kind == kASCII || o.kind == kUTF16 || o.kind == kArray || o.kind == kDict)) {
    // A longer count follows as an integer object of its own.
    if (at >= tableAt_) return std::nullopt;
    const std::uint8_t lengthMarker = std::uint8_t(bytes_[at++]);
    // The length is 1, 2, 4 or 8 bytes wide. Example: after 0x5F, the bytes 10 14 mean one length
    // byte with the value 20, and the text starts right behind it.
    if ((lengthMarker >> 4) != kInt || (lengthMarker & 0x0F) > 3) return std::nullopt;
    const std::size_t size = std::size_t(1) << (lengthMarker & 0x0F);
    const auto length = readUInt(at, size);
    if (!length) return std::nullopt;
    o.count = *length;
    at += size;
  }
  o.body = at;
  // The body must end before the offset table.
  std::uint64_t bodySize = o.count;
  // The count is in elements: UTF-16 units of two bytes, array refs, or dictionary entries with a
  // key ref and a value ref each.
  if (o.kind == kUTF16) bodySize = o.count * 2;
  if (o.kind == kArray) bodySize = o.count * refSize_;
  if (o.kind == kDict) bodySize = o.count * 2 * refSize_;
  // The count is tested by itself because the products above can wrap: 2^63 UTF-16 units would
  // give a body size of 0.
  if (o.count > tableAt_ || bodySize > tableAt_ - at) return std::nullopt;
  return o;
}

BinaryPlist::Type BinaryPlist::type(Ref ref) const {
  const auto o = object(ref);
  if (!o) return Type::None;
  switch (o->kind) {
    case kDict: return Type::Dict;
    case kArray: return Type::Array;
    case kASCII:
    case kUTF16: return Type::String;
    // Wider integers do not fit the 64 bits that the readers return.
    case kInt: return o->info <= 3 ? Type::UInt : Type::Other;
    case kUID: return Type::UID;
    case kData: return Type::Data;
    default: return Type::Other;
  }
}

BinaryPlist::Ref BinaryPlist::refAt(std::size_t at) const {
  std::uint64_t ref = 0;
  // kNone stands both for bytes that cannot be read and for a ref beyond the last object.
  return readBigEndian(bytes_, at, refSize_, &ref) && ref < count_ ? ref : kNone;
}

std::size_t BinaryPlist::dictSize(Ref dict) const {
  const auto o = object(dict);
  return o && o->kind == kDict ? std::size_t(o->count) : 0;
}

BinaryPlist::Ref BinaryPlist::dictItem(Ref dict, std::string_view key) const {
  Ref value = kNone;
  dictItems(dict, &key, &value, 1);
  return value;
}

void BinaryPlist::dictItems(Ref dict, const std::string_view* keys, Ref* values, std::size_t count,
                            Ref* keyObjects) const {
  // All values are reset, but only the first 64 keys are looked up, as `found` has one bit for
  // each.
  std::fill(values, values + count, kNone);
  count = std::min<std::size_t>(count, 64);
  const auto o = object(dict);
  if (!o || o->kind != kDict) return;
  // The keys found so far. A key's first entry decides even when its value is out of range (and
  // reads as absent): a later entry of the same key does not stand in.
  std::uint64_t found = 0;
  // A shift by 64 is undefined, hence the separate case. Three keys give binary 111.
  const std::uint64_t all = count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
  std::string scratch;
  for (std::uint64_t i = 0; i < o->count && found != all; ++i) {
    const Ref keyObject = refAt(o->body + std::size_t(i) * refSize_);
    std::string_view text;
    bool known = false;
    // `keyObjects` remembers which object held each key, so that a dictionary sharing those key
    // objects is searched without decoding their text again. It must be filled in before the call,
    // with kNone where nothing is known, and be used with the same keys and the same plist.
    for (std::size_t k = 0; keyObjects && !known && k < count; ++k) {
      if (keyObject != kNone && keyObject == keyObjects[k]) {
        text = keys[k];
        known = true;
      }
    }
    if (!known && !string(keyObject, &text, &scratch)) continue;
    // No early exit: a key that was asked for twice gets its value in both places.
    for (std::size_t k = 0; k < count; ++k) {
      if (!(found >> k & 1) && text == keys[k]) {
        // All key refs come first, then all value refs. Example: with three entries and two-byte
        // refs, entry 1 has its key at body + 2 and its value at body + (3 + 1) * 2 = body + 8.
        values[k] = refAt(o->body + std::size_t(o->count + i) * refSize_);
        found |= std::uint64_t(1) << k;
        if (keyObjects) keyObjects[k] = keyObject;
      }
    }
  }
}

std::vector<BinaryPlist::Ref> BinaryPlist::arrayItems(Ref array) const {
  std::vector<Ref> items;
  const auto o = object(array);
  if (!o || o->kind != kArray) return items;
  items.reserve(std::size_t(o->count));
  // A bad ref stays in the list as kNone, so that positions match the array's own.
  for (std::uint64_t i = 0; i < o->count; ++i) items.push_back(refAt(o->body + std::size_t(i) * refSize_));
  return items;
}

bool BinaryPlist::string(Ref ref, std::string* out) const {
  std::string_view text;
  if (!string(ref, &text, out)) return false;
  // UTF-16 text was decoded straight into `out`, which served as scratch; only an ASCII slice
  // still has to be copied.
  if (text.data() != out->data()) out->assign(text);
  return true;
}

// ASCII text is a slice of the input and leaves `scratch` alone; UTF-16 text is a view of
// `scratch`, good until that changes.
bool BinaryPlist::string(Ref ref, std::string_view* out, std::string* scratch) const {
  const auto o = object(ref);
  if (!o) return false;
  if (o->kind == kASCII) {
    *out = bytes_.substr(o->body, std::size_t(o->count));
    return true;
  }
  if (o->kind != kUTF16) return false;
  scratch->clear();
  scratch->reserve(std::size_t(o->count));
  for (std::uint64_t i = 0; i < o->count; ++i) {
    std::uint32_t c = std::uint32_t(*readUInt(o->body + std::size_t(i) * 2, 2));
    if (c >= 0xD800 && c < 0xDC00) {  // a surrogate pair
      if (i + 1 >= o->count) return false;
      const std::uint32_t low = std::uint32_t(*readUInt(o->body + std::size_t(++i) * 2, 2));
      if (low < 0xDC00 || low >= 0xE000) return false;
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    } else if (c >= 0xDC00 && c < 0xE000) {
      // Half a pair fails the whole string; `scratch` may then hold the text decoded up to here.
      return false;
    }
    appendUTF8(scratch, c);
  }
  *out = *scratch;
  return true;
}

bool BinaryPlist::uinteger(Ref ref, std::uint64_t* out) const {
  const auto o = object(ref);
  if (!o || o->kind != kInt || o->info > 3) return false;
  // Shorter integers have no sign: the single byte FF reads as 255.
  const auto value = readUInt(o->body, std::size_t(o->count));
  // An 8-byte integer is signed in this format: a negative one is no unsigned value.
  if (!value || (o->count == 8 && (*value >> 63))) return false;
  *out = *value;
  return true;
}

bool BinaryPlist::uid(Ref ref, std::uint64_t* out) const {
  const auto o = object(ref);
  // A UID has no sign, so all 64 bits may be used; one wider than eight bytes fails in
  // readBigEndian().
  return o && o->kind == kUID && readBigEndian(bytes_, o->body, std::size_t(o->count), out);
}

}  // namespace quillet

namespace quillet {

bool BinaryPlist::data(Ref ref, std::string_view* out) const {
  const auto o = object(ref);
  if (!o || o->kind != kData) return false;
  *out = bytes_.substr(o->body, std::size_t(o->count));
  return true;
}

}  // namespace quillet
