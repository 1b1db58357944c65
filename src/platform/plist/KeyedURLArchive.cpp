#include "platform/plist/KeyedURLArchive.h"

#include <cstring>
#include <map>
#include <memory>
#include <plist/plist.h>

#include "platform/plist/BinaryPlist.h"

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

// The archive's object graph as libplist's tree.
struct TreeGraph {
  using Node = plist_t;
  static constexpr Node kNone = nullptr;

  static bool isDict(Node n) { return n && plist_get_node_type(n) == PLIST_DICT; }
  static bool isArray(Node n) { return n && plist_get_node_type(n) == PLIST_ARRAY; }
  static std::size_t dictSize(Node n) { return isDict(n) ? plist_dict_get_size(n) : 0; }
  static Node dictItem(Node n, const char* key) { return isDict(n) ? plist_dict_get_item(n, key) : nullptr; }
  // `keyObjects` serves the binary form only: a tree's dictionaries hold their keys themselves.
  template <std::size_t N>
  static void dictItems(Node n, const char* const (&keys)[N], Node (&values)[N], Node (&)[N]) {
    for (std::size_t i = 0; i < N; ++i) values[i] = dictItem(n, keys[i]);
  }
  static std::vector<Node> items(Node n) { return isArray(n) ? arrayItems(n) : std::vector<Node>{}; }
  static bool string(Node n, std::string* out) {
    if (!n || plist_get_node_type(n) != PLIST_STRING) return false;
    char* value = nullptr;
    plist_get_string_val(n, &value);
    if (!value) return false;
    *out = value;
    std::free(value);
    return true;
  }
  static bool string(Node n, std::string_view* out, std::string* scratch) {
    if (!string(n, scratch)) return false;
    *out = *scratch;
    return true;
  }
  static bool uinteger(Node n, uint64_t* out) {
    if (!n || plist_get_node_type(n) != PLIST_UINT) return false;
    plist_get_uint_val(n, out);
    return true;
  }
  static bool uid(Node n, uint64_t* out) {
    if (!n || plist_get_node_type(n) != PLIST_UID) return false;
    plist_get_uid_val(n, out);
    return true;
  }
};

// The same graph read straight from the bytes of a binary property list.
struct BinaryGraph {
  using Node = BinaryPlist::Ref;
  static constexpr Node kNone = BinaryPlist::kNone;
  const BinaryPlist& plist;

  bool isDict(Node n) const { return plist.type(n) == BinaryPlist::Type::Dict; }
  bool isArray(Node n) const { return plist.type(n) == BinaryPlist::Type::Array; }
  std::size_t dictSize(Node n) const { return plist.dictSize(n); }
  Node dictItem(Node n, const char* key) const { return plist.dictItem(n, key); }
  template <std::size_t N>
  void dictItems(Node n, const char* const (&keys)[N], Node (&values)[N], Node (&keyObjects)[N]) const {
    std::string_view views[N];
    for (std::size_t i = 0; i < N; ++i) views[i] = keys[i];
    plist.dictItems(n, views, values, N, keyObjects);
  }
  std::vector<Node> items(Node n) const { return plist.arrayItems(n); }
  bool string(Node n, std::string* out) const { return plist.string(n, out); }
  bool string(Node n, std::string_view* out, std::string* scratch) const { return plist.string(n, out, scratch); }
  bool uinteger(Node n, uint64_t* out) const { return plist.uinteger(n, out); }
  bool uid(Node n, uint64_t* out) const { return plist.uid(n, out); }
};

// Reads the archive's object graph; every lookup checks type and range.
template <class Graph>
class Reader {
 public:
  using Node = typename Graph::Node;
  Reader(const Graph& graph, Node objects) : graph_(graph), objects_(graph.items(objects)) {
    std::string first;
    startsWithNull_ = !objects_.empty() && graph_.string(objects_.front(), &first) && first == "$null";
  }

  bool startsWithNull() const { return startsWithNull_; }

  const std::vector<Node>& objects() const { return objects_; }

  // The object a reference points at, or none. Binary archives hold UID nodes; in XML a
  // reference is a dictionary whose only key is "CF$UID", which libplist leaves as it is.
  Node deref(Node node) const {
    if (node == Graph::kNone) return Graph::kNone;
    uint64_t index = 0;
    if (!graph_.uid(node, &index)) {
      if (graph_.dictSize(node) != 1 || !graph_.uinteger(graph_.dictItem(node, "CF$UID"), &index)) return Graph::kNone;
    }
    if (index >= objects_.size()) return Graph::kNone;
    return objects_[std::size_t(index)];
  }

  // A binary list stores one reference to "$null" that every URL's base shares, and one to each
  // class: the last answer for a reference is kept rather than read again for every URL.
  bool isNull(Node node) {
    if (node == Graph::kNone || node != nullAsked_) {
      const Node object = deref(node);
      nullAsked_ = node;
      wasNull_ = startsWithNull_ && object != Graph::kNone && object == objects_.front();
    }
    return wasNull_;
  }

  // The class name of an archived object, checked against its class chain. Objects share their
  // class, so each class is checked once.
  // Null when there is none.
  const std::string* className(Node object) { return classNamed(graph_.dictItem(object, "$class")); }

  // The same for the reference an object holds under "$class".
  const std::string* classNamed(Node classReference) {
    if (classReference != Graph::kNone && classReference == classAsked_) return lastClass_;
    const Node cls = deref(classReference);
    if (cls == Graph::kNone) return nullptr;
    auto known = classes_.find(cls);
    if (known == classes_.end()) known = classes_.emplace(cls, checkedClassName(cls)).first;
    classAsked_ = classReference;
    lastClass_ = known->second ? &*known->second : nullptr;
    return lastClass_;
  }

 private:
  std::optional<std::string> checkedClassName(Node cls) const {
    std::string name, first;
    if (!graph_.isDict(cls) || !graph_.string(graph_.dictItem(cls, "$classname"), &name)) return std::nullopt;
    const std::vector<Node> chain = graph_.items(graph_.dictItem(cls, "$classes"));
    if (chain.empty() || !graph_.string(chain.front(), &first) || first != name) return std::nullopt;
    return name;
  }

  const Graph& graph_;
  std::vector<Node> objects_;
  bool startsWithNull_ = false;
  std::map<Node, std::optional<std::string>> classes_;
  Node nullAsked_ = Graph::kNone, classAsked_ = Graph::kNone;
  bool wasNull_ = false;
  const std::string* lastClass_ = nullptr;
};

// The strict reading of the archive, the same for either form of property list.
template <class Graph>
bool decodeGraph(const Graph& graph, typename Graph::Node root, const std::function<void(std::string_view)>& each,
                 std::string* error) {
  using Node = typename Graph::Node;
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!graph.isDict(root)) return fail("not a property-list dictionary");
  std::string archiver;
  if (!graph.string(graph.dictItem(root, "$archiver"), &archiver) || archiver != "NSKeyedArchiver") {
    return fail("not a keyed archive");
  }
  uint64_t version = 0;
  if (!graph.uinteger(graph.dictItem(root, "$version"), &version)) return fail("archive has no version");
  if (version != kArchiveVersion) return fail("unknown archive version");
  const Node objects = graph.dictItem(root, "$objects");
  if (!graph.isArray(objects)) return fail("archive has no objects");
  const Node top = graph.dictItem(root, "$top");
  if (!graph.isDict(top)) return fail("archive has no top object");

  Reader<Graph> reader(graph, objects);
  if (reader.objects().empty()) return fail("archive has no objects");
  if (!reader.startsWithNull()) return fail("archive does not start with $null");
  const Node array = reader.deref(graph.dictItem(top, "root"));
  const std::string* arrayClass = reader.className(array);
  if (!arrayClass || (*arrayClass != "NSArray" && *arrayClass != "NSMutableArray")) {
    return fail("root object is not an array");
  }
  const Node members = graph.dictItem(array, "NS.objects");
  if (!graph.isArray(members)) return fail("array has no members");

  // A URL's three entries are found in one pass over its dictionary, and its string is handed on
  // as a view of the list's own bytes where it is stored as ASCII.
  static constexpr const char* kURLKeys[] = {"$class", "NS.base", "NS.relative"};
  Node keyObjects[3] = {Graph::kNone, Graph::kNone, Graph::kNone};
  std::string scratch;
  for (Node member : graph.items(members)) {
    const Node url = reader.deref(member);
    Node fields[3];
    graph.dictItems(url, kURLKeys, fields, keyObjects);
    const std::string* urlClass = reader.classNamed(fields[0]);
    if (!urlClass || *urlClass != "NSURL") return fail("array member is not a URL");
    if (!reader.isNull(fields[1])) return fail("URL has a base");
    std::string_view text;
    if (!graph.string(reader.deref(fields[2]), &text, &scratch) || text.empty()) return fail("URL has no string");
    if (text.find('\0') != std::string_view::npos) return fail("URL string holds NUL");
    each(text);
  }
  return true;
}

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
  std::vector<std::string> urls;
  if (!decodeEach(bytes, [&urls](std::string_view url) { urls.emplace_back(url); }, error)) return std::nullopt;
  return urls;
}

bool KeyedURLArchive::decodeEach(std::string_view bytes, const std::function<void(std::string_view)>& each,
                                 std::string* error) {
  if (bytes.empty() || bytes.size() > kMaxArchiveSize) {
    if (error) *error = "not a property list of a plausible size";
    return false;
  }
  // The binary form, as the application writes it, is read in place; anything else (XML, or a
  // binary list whose frame does not hold together) goes through libplist's whole tree.
  if (const auto binary = BinaryPlist::open(bytes)) {
    const BinaryGraph graph{*binary};
    return decodeGraph(graph, binary->top(), each, error);
  }
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), uint32_t(bytes.size()), &parsed);
  Plist root(parsed);
  return decodeGraph(TreeGraph{}, root.get(), each, error);
}

}  // namespace quillet
