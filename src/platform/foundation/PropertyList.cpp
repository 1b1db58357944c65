#include "platform/foundation/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <plist/plist.h>

#include <cstdlib>
#include <memory>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/RegularFile.h"

namespace quillet::PropertyList {
namespace {

// Property-list dates count seconds from 2001-01-01 UTC.
constexpr qint64 kAppleEpochOffset = 978307200;
// This also keeps the size casts in parse within range: 64 MiB is 67108864, well below what
// uint32_t holds.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
// Both walks recurse once per nesting level, so this bounds the stack they use. The root is depth
// 0.
constexpr int kMaxDepth = 512;

// plist_t is a plain void pointer, so unique_ptr needs this deleter. Freeing a root also frees the
// nodes below it, so only roots are guarded.
struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::optional<QVariant> toVariant(plist_t node, int depth) {
  if (!node || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return QVariant(b != 0);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      // Negative integers travel as their 64-bit pattern: fromVariant hands -1 over as
      // 18446744073709551615, and the cast to qlonglong here gives -1 again.
      plist_get_uint_val(node, &v);
      return QVariant(qlonglong(v));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return QVariant(d);
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      QString text = QString::fromUtf8(s ? s : "");
      // libplist hands out a malloc'ed copy, which belongs to the caller once the QString is made.
      std::free(s);
      return QVariant(text);
    }
    case PLIST_DATA: {
      char* d = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &d, &len);
      // The length comes from libplist, not from a terminator, so data with zero bytes inside
      // stays whole.
      QByteArray bytes(d ? d : "", qsizetype(len));
      std::free(d);
      return QVariant(bytes);
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // Seconds are widened to 64 bits before the shift and the multiplication, which would
      // overflow 32 bits. A stored 0 becomes 978307200000 ms, the start of 2001 in UTC; anything
      // finer than a millisecond is dropped.
      const qint64 ms = (qint64(sec) + kAppleEpochOffset) * 1000 + usec / 1000;
      return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_ARRAY: {
      QVariantList list;
      const uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) {
        auto item = toVariant(plist_array_get_item(node, i), depth + 1);
        if (!item) return std::nullopt;
        list.push_back(*item);
      }
      return QVariant(list);
    }
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        // A null key is how libplist signals the end of the dictionary.
        if (!key) break;
        auto item = toVariant(value, depth + 1);
        const QString k = QString::fromUtf8(key);
        // The key is a copy to free on each round, while the value still belongs to the dictionary
        // and must not be freed. The iterator is freed on both ways out of the loop.
        std::free(key);
        if (!item) {
          std::free(it);
          return std::nullopt;
        }
        map.insert(k, *item);
      }
      std::free(it);
      return QVariant(map);
    }
    case PLIST_UID: {
      uint64_t v = 0;
      plist_get_uid_val(node, &v);
      return QVariant(qulonglong(v));
    }
    default:
      return std::nullopt;
  }
}

// Returns a new tree owned by the caller, or null when the value or anything nested in it has no
// property-list type.
plist_t fromVariant(const QVariant& value, int depth) {
  if (depth > kMaxDepth) return nullptr;
  switch (value.typeId()) {
    case QMetaType::Bool:
      return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
      return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
      return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return plist_new_real(value.toDouble());
    case QMetaType::QString:
      return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
      const QByteArray b = value.toByteArray();
      return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QDateTime: {
      const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - kAppleEpochOffset * 1000;
      qint64 sec = ms / 1000;
      qint64 rest = ms % 1000;
      // Division truncates toward zero, but the fraction handed to libplist should count forward
      // from the second. For -1500 ms, sec is -1 and rest is -500; the adjustment gives -2 s plus
      // 500 ms, the same instant.
      if (rest < 0) {
        rest += 1000;
        sec -= 1;
      }
      return plist_new_date(int32_t(sec), int32_t(rest * 1000));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
      plist_t array = plist_new_array();
      for (const QVariant& item : value.toList()) {
        plist_t node = fromVariant(item, depth + 1);
        if (!node) {
          // Nodes already appended belong to the array, so this frees them as well. The failed
          // item is null and needs no release.
          plist_free(array);
          return nullptr;
        }
        plist_array_append_item(array, node);
      }
      return array;
    }
    case QMetaType::QVariantMap: {
      plist_t dict = plist_new_dict();
      const QVariantMap map = value.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        plist_t node = fromVariant(it.value(), depth + 1);
        if (!node) {
          plist_free(dict);
          return nullptr;
        }
        plist_dict_set_item(dict, it.key().toUtf8().constData(), node);
      }
      return dict;
    }
    // An invalid QVariant also lands here, so a null entry deep inside a container makes the whole
    // value unstorable.
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<QVariant> parse(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxFileSize) return std::nullopt;
  plist_t root = nullptr;
  // root stays null when the bytes cannot be parsed, so it is the pointer that is tested.
  plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
  if (!root) return std::nullopt;
  PlistPtr guard(root);
  return toVariant(root, 0);
}

std::optional<QByteArray> serialize(const QVariant& value, bool xml) {
  plist_t root = fromVariant(value, 0);
  if (!root) return std::nullopt;
  PlistPtr guard(root);
  char* out = nullptr;
  uint32_t len = 0;
  if (xml) {
    plist_to_xml(root, &out, &len);
  } else {
    plist_to_bin(root, &out, &len);
  }
  if (!out) return std::nullopt;
  // The bytes are copied before libplist's buffer is released by the function that matches the
  // format.
  QByteArray bytes(out, qsizetype(len));
  if (xml) {
    plist_to_xml_free(out);
  } else {
    plist_to_bin_free(out);
  }
  return bytes;
}

std::optional<QVariantMap> readDictionary(const QString& path, QString* error, ReadProblem* problem) {
  const auto fail = [&](ReadProblem why, const QString& text) -> std::optional<QVariantMap> {
    if (error) *error = text;
    if (problem) *problem = why;
    return std::nullopt;
  };
  if (problem) *problem = ReadProblem::None;
  const RegularFile::Read read = RegularFile::read(path, kMaxFileSize);
  switch (read.problem) {
    case RegularFile::Problem::None: break;
    case RegularFile::Problem::Missing: return fail(ReadProblem::Missing, read.description);
    case RegularFile::Problem::Unreadable: return fail(ReadProblem::Unreadable, read.description);
    case RegularFile::Problem::Refused: return fail(ReadProblem::Refused, read.description);
  }
  const auto value = parse(*read.bytes);
  if (!value || value->typeId() != QMetaType::QVariantMap)
    return fail(ReadProblem::Damaged, QStringLiteral("%1 is not a property-list dictionary").arg(path));
  return value->toMap();
}

bool writeDictionary(const QString& path, const QVariantMap& dictionary, QString* error, bool xml) {
  // Serializing comes first, so a value that cannot be stored leaves the existing file untouched.
  const auto bytes = serialize(QVariant(dictionary), xml);
  if (!bytes) {
    if (error) *error = QStringLiteral("the dictionary holds a value a property list cannot store");
    return false;
  }
  return AtomicWrite::writeFile(path, *bytes, error);
}

}  // namespace quillet::PropertyList
