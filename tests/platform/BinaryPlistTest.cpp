#include "platform/plist/BinaryPlist.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

std::string toBinary(plist_t root) { return test::binaryPlist(root); }

// A dictionary of one of each kind the archive reader asks for, as libplist writes it.
std::string sample() {
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "ascii", plist_new_string("file:///a"));
  plist_dict_set_item(dict, "unicode", plist_new_string("caf\xC3\xA9 \xF0\x9F\x93\x9D"));
  plist_dict_set_item(dict, "long", plist_new_string(std::string(300, 'x').c_str()));
  plist_dict_set_item(dict, "number", plist_new_uint(100000));
  plist_dict_set_item(dict, "uid", plist_new_uid(7));
  plist_dict_set_item(dict, "data", plist_new_data("\x01\x02\x03", 3));
  plist_t array = plist_new_array();
  for (int i = 0; i < 20; ++i) plist_array_append_item(array, plist_new_uint(uint64_t(i)));
  plist_dict_set_item(dict, "array", array);
  return toBinary(dict);
}

TEST(BinaryPlist, ReadsWhatLibplistWrites) {
  const std::string bytes = sample();
  const auto p = BinaryPlist::open(bytes);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->type(p->top()), BinaryPlist::Type::Dict);
  EXPECT_EQ(p->dictSize(p->top()), 7u);
  std::string text;
  ASSERT_TRUE(p->string(p->dictItem(p->top(), "ascii"), &text));
  EXPECT_EQ(text, "file:///a");
  ASSERT_TRUE(p->string(p->dictItem(p->top(), "unicode"), &text));
  EXPECT_EQ(text, "caf\xC3\xA9 \xF0\x9F\x93\x9D");
  ASSERT_TRUE(p->string(p->dictItem(p->top(), "long"), &text));
  EXPECT_EQ(text, std::string(300, 'x'));
  uint64_t n = 0;
  ASSERT_TRUE(p->uinteger(p->dictItem(p->top(), "number"), &n));
  EXPECT_EQ(n, 100000u);
  ASSERT_TRUE(p->uid(p->dictItem(p->top(), "uid"), &n));
  EXPECT_EQ(n, 7u);
  EXPECT_FALSE(p->uid(p->dictItem(p->top(), "number"), &n));
  std::string_view data;
  ASSERT_TRUE(p->data(p->dictItem(p->top(), "data"), &data));
  EXPECT_EQ(data, std::string_view("\x01\x02\x03", 3));
  const auto items = p->arrayItems(p->dictItem(p->top(), "array"));
  ASSERT_EQ(items.size(), 20u);
  ASSERT_TRUE(p->uinteger(items[19], &n));
  EXPECT_EQ(n, 19u);
  EXPECT_EQ(p->dictItem(p->top(), "missing"), BinaryPlist::kNone);
  EXPECT_TRUE(p->arrayItems(p->top()).empty());
}

// A binary property list of `objects` (each its marker and body, references one byte), as a
// writer that does not share equal strings might lay it out.
std::string frame(const std::vector<std::string>& objects) {
  std::string out = "bplist00";
  std::vector<std::size_t> offsets;
  for (const std::string& o : objects) {
    offsets.push_back(out.size());
    out += o;
  }
  const std::size_t table = out.size();
  for (std::size_t offset : offsets) out.push_back(char(offset));
  out += std::string(6, '\0');
  out += "\x01\x01";  // offset and reference sizes
  for (std::uint64_t value : {std::uint64_t(objects.size()), std::uint64_t(0), std::uint64_t(table)}) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(char(value >> shift));
  }
  return out;
}

TEST(BinaryPlist, DictItemsAnswersAsDictItemForEachKey) {
  // Dictionaries sharing key objects, a key repeated (its first entry decides, even when that
  // entry's value is out of range), a key of another object, a UTF-16 key and a number as key.
  const std::string bytes = frame({
      std::string("\xA3\x01\x02\x03", 4),             // 0: the top array
      std::string("\xD2\x04\x05\x07\x08", 5),         // 1: {a: 1, b: 2}
      std::string("\xD2\x04\x06\x09\x08", 5),         // 2: {a: 3, a (another object): 2}
      std::string("\xD4\x07\x06\x04\x0A\x09\x7F\x07\x08", 9),  // 3: {1: 3, a: out of range, a: 1, b: 2}
      "\x51" "a", "\x51" "b", "\x51" "a",               // 4, 5, 6: keys
      std::string("\x10\x01", 2), std::string("\x10\x02", 2), std::string("\x10\x03", 2),  // 7, 8, 9
      std::string("\x61\x00\x62", 3),                   // 10: "b" in UTF-16
  });
  const auto p = BinaryPlist::open(bytes);
  ASSERT_TRUE(p);
  const std::string_view keys[] = {"a", "b", "a"};
  const BinaryPlist::Ref expected[][3] = {{7, 8, 7}, {9, BinaryPlist::kNone, 9}, {BinaryPlist::kNone, 8, BinaryPlist::kNone}};
  // Once without and once with key objects carried from dictionary to dictionary.
  for (bool remember : {false, true}) {
    BinaryPlist::Ref keyObjects[3] = {BinaryPlist::kNone, BinaryPlist::kNone, BinaryPlist::kNone};
    const auto dicts = p->arrayItems(p->top());
    ASSERT_EQ(dicts.size(), 3u);
    for (std::size_t d = 0; d < dicts.size(); ++d) {
      BinaryPlist::Ref values[3];
      p->dictItems(dicts[d], keys, values, 3, remember ? keyObjects : nullptr);
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(values[k], expected[d][k]) << "dictionary " << d << ", key " << k << (remember ? ", remembered" : "");
        EXPECT_EQ(values[k], p->dictItem(dicts[d], keys[k])) << "dictionary " << d << ", key " << k;
      }
    }
  }
  BinaryPlist::Ref values[2] = {0, 0};
  p->dictItems(4, keys, values, 2);  // not a dictionary
  EXPECT_EQ(values[0], BinaryPlist::kNone);
  EXPECT_EQ(values[1], BinaryPlist::kNone);
}

TEST(BinaryPlist, RefusesFramesThatDoNotHoldTogether) {
  const std::string good = sample();
  const std::size_t trailer = good.size() - 32;
  auto patched = [&](std::size_t at, char value) {
    std::string b = good;
    b[at] = value;
    return b;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"XML", "<?xml version=\"1.0\"?><plist><dict/></plist>"},
      {"truncated", good.substr(0, good.size() - 1)},
      {"another header", patched(7, '1')},
      {"a zero offset size", patched(trailer + 6, 0)},
      {"a reference size of nine", patched(trailer + 7, 9)},
      {"a top object past the count", patched(trailer + 23, char(0x7F))},
      {"an offset table past the end", patched(trailer + 31, char(0xF0))},
  };
  for (const auto& c : cases) EXPECT_FALSE(BinaryPlist::open(c.bytes)) << c.what;
}

TEST(BinaryPlist, ObjectsOutsideTheBytesReadAsNothing) {
  // One array whose count claims more references than the bytes hold, and an offset pointing
  // into the offset table.
  std::string bytes = toBinary(plist_new_array());
  const auto p = BinaryPlist::open(bytes);
  ASSERT_TRUE(p);
  const std::size_t arrayAt = 8;
  ASSERT_EQ(uint8_t(bytes[arrayAt]), 0xA0);
  bytes[arrayAt] = char(0xAE);  // fourteen members that are not there
  auto broken = BinaryPlist::open(bytes);
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->type(broken->top()), BinaryPlist::Type::None);
  EXPECT_TRUE(broken->arrayItems(broken->top()).empty());
  std::string text;
  EXPECT_FALSE(broken->string(broken->top(), &text));
  EXPECT_EQ(broken->type(BinaryPlist::kNone), BinaryPlist::Type::None);
}

}  // namespace
}  // namespace quillet
