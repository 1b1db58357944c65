#include "platform/plist/KeyedURLArchive.h"

#include <cstring>
#include <memory>
#include <plist/plist.h>

namespace quillet {
namespace {

constexpr uint64_t kArchiveVersion = 100000;
constexpr std::size_t kMaxArchiveSize = 16 * 1024 * 1024;

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

plist_t uid(uint64_t index) { return plist_new_uid(index); }

plist_t classDict(const std::vector<const char*>& classes) {
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "$classname", plist_new_string(classes.front()));
  plist_t list = plist_new_array();
  for (const char* c : classes) plist_array_append_item(list, plist_new_string(c));
  plist_dict_set_item(dict, "$classes", list);
  return dict;
}

// The items of an array node in order. libplist finds an array item by index by walking the
// array from its start, so a list of thousands of URLs is read through one iteration instead.
std::vector<plist_t> arrayItems(plist_t array) {
  std::vector<plist_t> items;
  items.reserve(plist_array_get_size(array));
  plist_array_iter iter = nullptr;
  plist_array_new_iter(array, &iter);
  for (;;) {
    plist_t item = nullptr;
    plist_array_next_item(array, iter, &item);
    if (!item) break;
    items.push_back(item);
  }
  std::free(iter);
  return items;
}

// Reads the archive's object graph; every lookup checks type and range.
class Reader {
 public:
  explicit Reader(plist_t objects) : objects_(arrayItems(objects)) {}

  // The object a reference points at, or null. Binary archives hold UID nodes; in XML a
  // reference is a dictionary whose only key is "CF$UID", which libplist leaves as it is.
  plist_t deref(plist_t node) {
    if (!node) return nullptr;
    uint64_t index = 0;
    if (plist_get_node_type(node) == PLIST_UID) {
      plist_get_uid_val(node, &index);
    } else if (plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) == 1) {
      plist_t value = plist_dict_get_item(node, "CF$UID");
      if (!value || plist_get_node_type(value) != PLIST_UINT) return nullptr;
      plist_get_uint_val(value, &index);
    } else {
      return nullptr;
    }
    if (index >= objects_.size()) return nullptr;
    return objects_[std::size_t(index)];
  }

  bool isNull(plist_t node) {
    plist_t object = deref(node);
    std::string s;
    return object && object == objects_.front() && string(object, &s) && s == "$null";
  }

  static bool string(plist_t node, std::string* out) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return false;
    char* value = nullptr;
    plist_get_string_val(node, &value);
    if (!value) return false;
    *out = value;
    std::free(value);
    return true;
  }

  // The class name of an archived object, checked against its class chain.
  bool className(plist_t object, std::string* name) {
    if (!object || plist_get_node_type(object) != PLIST_DICT) return false;
    plist_t cls = deref(plist_dict_get_item(object, "$class"));
    if (!cls || plist_get_node_type(cls) != PLIST_DICT) return false;
    if (!string(plist_dict_get_item(cls, "$classname"), name)) return false;
    plist_t chain = plist_dict_get_item(cls, "$classes");
    if (!chain || plist_get_node_type(chain) != PLIST_ARRAY || plist_array_get_size(chain) == 0) return false;
    std::string first;
    return string(plist_array_get_item(chain, 0), &first) && first == *name;
  }

 private:
  std::vector<plist_t> objects_;
};

}  // namespace

std::optional<std::string> KeyedURLArchive::encode(const std::vector<std::string>& urls) {
  Plist root(plist_new_dict());
  plist_dict_set_item(root.get(), "$version", plist_new_uint(kArchiveVersion));
  plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
  plist_t top = plist_new_dict();
  plist_dict_set_item(top, "root", uid(1));
  plist_dict_set_item(root.get(), "$top", top);

  // Objects: "$null", the array, then each URL and its string, then the two classes.
  const uint64_t urlClass = 2 + 2 * urls.size();
  const uint64_t arrayClass = urls.empty() ? 2 : urlClass + 1;
  plist_t objects = plist_new_array();
  plist_array_append_item(objects, plist_new_string("$null"));
  plist_t array = plist_new_dict();
  plist_t members = plist_new_array();
  for (std::size_t i = 0; i < urls.size(); ++i) plist_array_append_item(members, uid(2 + 2 * i));
  plist_dict_set_item(array, "NS.objects", members);
  plist_dict_set_item(array, "$class", uid(arrayClass));
  plist_array_append_item(objects, array);
  for (std::size_t i = 0; i < urls.size(); ++i) {
    if (urls[i].empty() || urls[i].find('\0') != std::string::npos) {
      plist_free(objects);
      return std::nullopt;
    }
    plist_t url = plist_new_dict();
    plist_dict_set_item(url, "NS.base", uid(0));
    plist_dict_set_item(url, "NS.relative", uid(3 + 2 * i));
    plist_dict_set_item(url, "$class", uid(urlClass));
    plist_array_append_item(objects, url);
    plist_array_append_item(objects, plist_new_string(urls[i].c_str()));
  }
  if (!urls.empty()) plist_array_append_item(objects, classDict({"NSURL", "NSObject"}));
  plist_array_append_item(objects, classDict({"NSArray", "NSObject"}));
  plist_dict_set_item(root.get(), "$objects", objects);

  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.get(), &bin, &length);
  if (!bin) return std::nullopt;
  std::string bytes(bin, length);
  plist_to_bin_free(bin);
  return bytes;
}

std::optional<std::vector<std::string>> KeyedURLArchive::decode(const std::string& bytes, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<std::vector<std::string>> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.empty() || bytes.size() > kMaxArchiveSize) return fail("not a property list of a plausible size");
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), uint32_t(bytes.size()), &parsed);
  Plist root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return fail("not a property-list dictionary");

  std::string archiver;
  if (!Reader::string(plist_dict_get_item(root.get(), "$archiver"), &archiver) || archiver != "NSKeyedArchiver") {
    return fail("not a keyed archive");
  }
  plist_t version = plist_dict_get_item(root.get(), "$version");
  uint64_t versionValue = 0;
  if (!version || plist_get_node_type(version) != PLIST_UINT) return fail("archive has no version");
  plist_get_uint_val(version, &versionValue);
  if (versionValue != kArchiveVersion) return fail("unknown archive version");
  plist_t objects = plist_dict_get_item(root.get(), "$objects");
  if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || plist_array_get_size(objects) == 0) {
    return fail("archive has no objects");
  }
  plist_t top = plist_dict_get_item(root.get(), "$top");
  if (!top || plist_get_node_type(top) != PLIST_DICT) return fail("archive has no top object");

  Reader reader(objects);
  std::string nullText;
  if (!Reader::string(plist_array_get_item(objects, 0), &nullText) || nullText != "$null") {
    return fail("archive does not start with $null");
  }
  plist_t array = reader.deref(plist_dict_get_item(top, "root"));
  std::string arrayClass;
  if (!reader.className(array, &arrayClass) || (arrayClass != "NSArray" && arrayClass != "NSMutableArray")) {
    return fail("root object is not an array");
  }
  plist_t members = plist_dict_get_item(array, "NS.objects");
  if (!members || plist_get_node_type(members) != PLIST_ARRAY) return fail("array has no members");

  std::vector<std::string> urls;
  const std::vector<plist_t> items = arrayItems(members);
  urls.reserve(items.size());
  for (plist_t member : items) {
    plist_t url = reader.deref(member);
    std::string urlClass;
    if (!reader.className(url, &urlClass) || urlClass != "NSURL") return fail("array member is not a URL");
    if (!reader.isNull(plist_dict_get_item(url, "NS.base"))) return fail("URL has a base");
    std::string text;
    if (!Reader::string(reader.deref(plist_dict_get_item(url, "NS.relative")), &text) || text.empty()) {
      return fail("URL has no string");
    }
    if (text.find('\0') != std::string::npos) return fail("URL string holds NUL");
    urls.push_back(std::move(text));
  }
  return urls;
}

}  // namespace quillet
