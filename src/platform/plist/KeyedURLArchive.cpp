#include "platform/plist/KeyedURLArchive.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <plist/plist.h>

#include "platform/plist/BinaryPlist.h"

namespace quillet {
namespace {

constexpr uint64_t kArchiveVersion = 100000;

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// Writes a binary property list ("bplist00") object by object, each numbered in the order it is
// written, so that an object may refer to one written before or after it. The bytes grow by what
// each object adds, with no lookups on the way: a list of any length is written in linear time.
class BinaryPlistWriter {
 public:
  using Ref = std::uint64_t;

  // `count`: how many objects will be written; the references are sized for it.
  explicit BinaryPlistWriter(std::uint64_t count) : count_(count), refSize_(tableSizeFor(count ? count - 1 : 0)) {
    bytes_ = "bplist00";
    offsets_.reserve(std::size_t(count));
  }

  // ASCII as it stands, anything else as UTF-16. False, writing nothing, for text that is not UTF-8.
  bool string(std::string_view utf8) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (ascii) {
      begin(kASCII, utf8.size());
      bytes_.append(utf8);
      return true;
    }
    std::u16string units;
    if (!utf16(utf8, &units)) return false;
    begin(kUTF16, units.size());
    for (char16_t unit : units) bigEndian(unit, 2);
    return true;
  }
  void uinteger(std::uint64_t value) {
    offsets_.push_back(bytes_.size());
    integer(value);
  }
  void uid(std::uint64_t value) {
    const std::size_t size = sizeFor(value);
    offsets_.push_back(bytes_.size());
    bytes_.push_back(char(kUID << 4 | (size - 1)));
    bigEndian(value, size);
  }
  void array(std::initializer_list<Ref> items) {
    begin(kArray, items.size());
    for (Ref item : items) bigEndian(item, refSize_);
  }
  // An array of `size` items, the k-th being refAt(k).
  template <class RefAt>
  void arrayOf(std::size_t size, const RefAt& refAt) {
    begin(kArray, size);
    for (std::size_t k = 0; k < size; ++k) bigEndian(refAt(k), refSize_);
  }
  // Keys and values, both references.
  void dict(std::initializer_list<std::pair<Ref, Ref>> entries) {
    begin(kDict, entries.size());
    for (const auto& entry : entries) bigEndian(entry.first, refSize_);
    for (const auto& entry : entries) bigEndian(entry.second, refSize_);
  }

  // The whole list with `top` as its root; empty unless exactly `count` objects were written.
  std::string finish(Ref top) {
    if (offsets_.size() != count_ || top >= count_) return {};
    const std::size_t table = bytes_.size();
    const std::size_t offsetSize = tableSizeFor(table);
    bytes_.reserve(table + offsets_.size() * offsetSize + 32);
    for (std::size_t offset : offsets_) bigEndian(offset, offsetSize);
    bytes_.append(6, '\0');  // unused, and the sort version
    bytes_.push_back(char(offsetSize));
    bytes_.push_back(char(refSize_));
    bigEndian(count_, 8);
    bigEndian(top, 8);
    bigEndian(table, 8);
    return std::move(bytes_);
  }

 private:
  enum Kind : std::uint8_t { kInt = 0x1, kASCII = 0x5, kUTF16 = 0x6, kUID = 0x8, kArray = 0xA, kDict = 0xD };

  // The bytes of an integer or a UID.
  static std::size_t sizeFor(std::uint64_t max) {
    return max <= 0xFF ? 1 : max <= 0xFFFF ? 2 : max <= 0xFFFFFFFFu ? 4 : 8;
  }
  // The bytes of a reference or an offset, which may also be three, as libplist writes them: a
  // tenth less for a list of thousands of URLs.
  static std::size_t tableSizeFor(std::uint64_t max) { return max > 0xFFFF && max <= 0xFFFFFF ? 3 : sizeFor(max); }
  void bigEndian(std::uint64_t value, std::size_t size) {
    for (std::size_t i = size; i-- > 0;) bytes_.push_back(char((value >> (8 * i)) & 0xFF));
  }
  void integer(std::uint64_t value) {
    const std::size_t size = sizeFor(value);
    bytes_.push_back(char(kInt << 4 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
    bigEndian(value, size);
  }
  // A new object's marker; a count of 15 or more follows it as an integer.
  void begin(Kind kind, std::size_t count) {
    offsets_.push_back(bytes_.size());
    if (count < 15) {
      bytes_.push_back(char(kind << 4 | count));
      return;
    }
    bytes_.push_back(char(kind << 4 | 0xF));
    integer(count);
  }
  static bool utf16(std::string_view in, std::u16string* out) {
    for (std::size_t i = 0; i < in.size();) {
      const auto lead = (unsigned char)in[i];
      const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
      if (length == 0 || i + length > in.size()) return false;
      std::uint32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = (unsigned char)in[i + k];
        if ((next & 0xC0) != 0x80) return false;
        c = c << 6 | (next & 0x3F);
      }
      static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
      if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
      if (c >= 0x10000) {
        out->push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
        out->push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        out->push_back(char16_t(c));
      }
      i += length;
    }
    return true;
  }

  std::uint64_t count_;
  std::size_t refSize_;
  std::string bytes_;
  std::vector<std::size_t> offsets_;
};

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

std::optional<std::string> KeyedURLArchive::encode(const std::vector<std::string>& urls, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The binary list's objects, numbered in the order they are written. Everything the URLs share
  // (keys, classes, the reference to "$null" and to the URLs' class) is written once, before them.
  enum : BinaryPlistWriter::Ref {
    kVersionKey, kArchiverKey, kTopKey, kObjectsKey, kRootKey, kMembersKey, kClassKey, kBaseKey, kRelativeKey,
    kClassNameKey, kClassesKey, kNSURL, kNSObject, kNSArray, kNull, kArchiverName, kVersion, kNullRef, kArrayRef,
    kURLClassRef, kArrayClassRef, kURLChain, kURLClass, kArrayChain, kArrayClass, kTop, kArray, kMemberList,
    kFirstURL  // then four objects per URL, then the archive's object list and the root
  };
  const std::size_t n = urls.size();
  const BinaryPlistWriter::Ref objectList = kFirstURL + 4 * n, root = objectList + 1;
  auto memberRef = [](std::size_t i) { return BinaryPlistWriter::Ref(kFirstURL + 4 * i); };

  // The archive's own objects: "$null", the array, each URL and its string, then the classes.
  const uint64_t urlClass = 2 + 2 * n;
  const uint64_t arrayClass = n == 0 ? 2 : urlClass + 1;

  BinaryPlistWriter w(root + 1);
  for (const char* text : {"$version", "$archiver", "$top", "$objects", "root", "NS.objects", "$class", "NS.base",
                           "NS.relative", "$classname", "$classes", "NSURL", "NSObject", "NSArray", "$null",
                           "NSKeyedArchiver"}) {
    w.string(text);
  }
  w.uinteger(kArchiveVersion);
  w.uid(0);
  w.uid(1);
  w.uid(urlClass);
  w.uid(arrayClass);
  w.array({kNSURL, kNSObject});
  w.dict({{kClassNameKey, kNSURL}, {kClassesKey, kURLChain}});
  w.array({kNSArray, kNSObject});
  w.dict({{kClassNameKey, kNSArray}, {kClassesKey, kArrayChain}});
  w.dict({{kRootKey, kArrayRef}});
  w.dict({{kMembersKey, kMemberList}, {kClassKey, kArrayClassRef}});
  w.arrayOf(n, memberRef);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& url = urls[i];
    if (url.empty() || url.find('\0') != std::string::npos) return fail("a URL is empty or holds NUL");
    const BinaryPlistWriter::Ref at = memberRef(i);
    w.uid(2 + 2 * i);
    w.uid(3 + 2 * i);
    if (!w.string(url)) return fail("a URL is not UTF-8");
    w.dict({{kBaseKey, kNullRef}, {kRelativeKey, at + 1}, {kClassKey, kURLClassRef}});
  }
  // "$null", the array, each URL's dictionary and string, the URLs' class (when there are URLs),
  // the array's class.
  const std::size_t objects = 2 + 2 * n + (n ? 1 : 0) + 1;
  w.arrayOf(objects, [&](std::size_t k) -> BinaryPlistWriter::Ref {
    if (k == 0) return kNull;
    if (k == 1) return kArray;
    if (k < 2 + 2 * n) return memberRef((k - 2) / 2) + ((k - 2) % 2 == 0 ? 3 : 2);
    return k + 1 == objects ? kArrayClass : kURLClass;
  });
  w.dict({{kVersionKey, kVersion}, {kArchiverKey, kArchiverName}, {kTopKey, kTop}, {kObjectsKey, objectList}});
  std::string bytes = w.finish(root);
  if (bytes.size() > kMaxSize) {
    return fail("the list of " + std::to_string(n) + " URLs would take " + std::to_string(bytes.size()) +
                " bytes, more than the " + std::to_string(kMaxSize) + " a reader accepts");
  }
  return bytes;
}

std::optional<std::vector<std::string>> KeyedURLArchive::decode(const std::string& bytes, std::string* error) {
  std::vector<std::string> urls;
  if (!decodeEach(bytes, [&urls](std::string_view url) { urls.emplace_back(url); }, error)) return std::nullopt;
  return urls;
}

bool KeyedURLArchive::decodeEach(std::string_view bytes, const std::function<void(std::string_view)>& each,
                                 std::string* error) {
  if (bytes.empty()) {
    if (error) *error = "no bytes";
    return false;
  }
  if (bytes.size() > kMaxSize) {
    if (error) *error = std::to_string(bytes.size()) + " bytes, more than a badge list may hold";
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
