#include "platform/plist/BinaryPlist.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

namespace quillet {
namespace {

std::string toBinary(plist_t root) {
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bin, &length);
  std::string out(bin, length);
  plist_to_bin_free(bin);
  plist_free(root);
  return out;
}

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
