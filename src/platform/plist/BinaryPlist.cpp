#include "platform/plist/BinaryPlist.h"

namespace quillet {
namespace {

constexpr std::size_t kHeader = 8;   // "bplist00"
constexpr std::size_t kTrailer = 32;

enum Kind : std::uint8_t { kInt = 0x1, kData = 0x4, kASCII = 0x5, kUTF16 = 0x6, kUID = 0x8, kArray = 0xA, kDict = 0xD };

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

}  // namespace

std::optional<std::uint64_t> BinaryPlist::readUInt(std::size_t at, std::size_t size) const {
  if (size == 0 || size > 8 || at > bytes_.size() || bytes_.size() - at < size) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = (value << 8) | std::uint8_t(bytes_[at + i]);
  return value;
}

std::optional<BinaryPlist> BinaryPlist::open(std::string_view bytes) {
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
  p.count_ = *count;
  p.tableAt_ = std::size_t(*table);
  p.top_ = *top;
  return p;
}

std::optional<BinaryPlist::Object> BinaryPlist::object(Ref ref) const {
  if (ref >= count_) return std::nullopt;
  const auto offset = readUInt(tableAt_ + std::size_t(ref) * offsetSize_, offsetSize_);
  if (!offset || *offset < kHeader || *offset >= tableAt_) return std::nullopt;
  Object o;
  std::size_t at = std::size_t(*offset);
  const std::uint8_t marker = std::uint8_t(bytes_[at++]);
  o.kind = marker >> 4;
  o.info = marker & 0x0F;
  o.count = o.info;
  if (o.kind == kInt || o.kind == kUID) {
    o.count = o.kind == kInt ? (std::uint64_t(1) << o.info) : std::uint64_t(o.info) + 1;
  } else if (o.info == 0x0F && (o.kind == kData || o.kind == kASCII || o.kind == kUTF16 || o.kind == kArray || o.kind == kDict)) {
    // A longer count follows as an integer object of its own.
    if (at >= tableAt_) return std::nullopt;
    const std::uint8_t lengthMarker = std::uint8_t(bytes_[at++]);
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
  if (o.kind == kUTF16) bodySize = o.count * 2;
  if (o.kind == kArray) bodySize = o.count * refSize_;
  if (o.kind == kDict) bodySize = o.count * 2 * refSize_;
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
    case kInt: return o->info <= 3 ? Type::UInt : Type::Other;
    case kUID: return Type::UID;
    case kData: return Type::Data;
    default: return Type::Other;
  }
}

BinaryPlist::Ref BinaryPlist::refAt(std::size_t at) const {
  const auto ref = readUInt(at, refSize_);
  return ref && *ref < count_ ? *ref : kNone;
}

std::size_t BinaryPlist::dictSize(Ref dict) const {
  const auto o = object(dict);
  return o && o->kind == kDict ? std::size_t(o->count) : 0;
}

BinaryPlist::Ref BinaryPlist::dictItem(Ref dict, std::string_view key) const {
  const auto o = object(dict);
  if (!o || o->kind != kDict) return kNone;
  for (std::uint64_t i = 0; i < o->count; ++i) {
    const Ref k = refAt(o->body + std::size_t(i) * refSize_);
    const auto keyObject = object(k);
    if (!keyObject) continue;
    bool same = false;
    if (keyObject->kind == kASCII) {
      same = bytes_.substr(keyObject->body, std::size_t(keyObject->count)) == key;
    } else if (keyObject->kind == kUTF16) {
      std::string text;
      same = string(k, &text) && text == key;
    }
    if (same) return refAt(o->body + std::size_t(o->count + i) * refSize_);
  }
  return kNone;
}

std::vector<BinaryPlist::Ref> BinaryPlist::arrayItems(Ref array) const {
  std::vector<Ref> items;
  const auto o = object(array);
  if (!o || o->kind != kArray) return items;
  items.reserve(std::size_t(o->count));
  for (std::uint64_t i = 0; i < o->count; ++i) items.push_back(refAt(o->body + std::size_t(i) * refSize_));
  return items;
}

bool BinaryPlist::string(Ref ref, std::string* out) const {
  const auto o = object(ref);
  if (!o) return false;
  if (o->kind == kASCII) {
    out->assign(bytes_.substr(o->body, std::size_t(o->count)));
    return true;
  }
  if (o->kind != kUTF16) return false;
  out->clear();
  out->reserve(std::size_t(o->count));
  for (std::uint64_t i = 0; i < o->count; ++i) {
    std::uint32_t c = std::uint32_t(*readUInt(o->body + std::size_t(i) * 2, 2));
    if (c >= 0xD800 && c < 0xDC00) {  // a surrogate pair
      if (i + 1 >= o->count) return false;
      const std::uint32_t low = std::uint32_t(*readUInt(o->body + std::size_t(++i) * 2, 2));
      if (low < 0xDC00 || low >= 0xE000) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    } else if (c >= 0xDC00 && c < 0xE000) {
      return false;
    }
    appendUTF8(out, c);
  }
  return true;
}

bool BinaryPlist::uinteger(Ref ref, std::uint64_t* out) const {
  const auto o = object(ref);
  if (!o || o->kind != kInt || o->info > 3) return false;
  const auto value = readUInt(o->body, std::size_t(o->count));
  // An 8-byte integer is signed in this format: a negative one is no unsigned value.
  if (!value || (o->count == 8 && (*value >> 63))) return false;
  *out = *value;
  return true;
}

bool BinaryPlist::uid(Ref ref, std::uint64_t* out) const {
  const auto o = object(ref);
  if (!o || o->kind != kUID) return false;
  const auto value = readUInt(o->body, std::size_t(o->count));
  if (!value) return false;
  *out = *value;
  return true;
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
