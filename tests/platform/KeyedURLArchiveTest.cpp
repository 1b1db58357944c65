/*
 * Checks that lists of URL strings are written as binary NSKeyedArchiver property lists and read
 * back, and that anything else is refused. In such an archive the objects lie in one flat array
 * and refer to each other by index, starting from the root. The tests therefore start from a good
 * archive, as XML or built node by node with libplist, and damage one thing at a time. Most inputs
 * are tried in both XML and binary form, because the two are read by different paths.
 */
#include "platform/plist/KeyedURLArchive.h"

#include <QString>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using Urls = std::vector<std::string>;

std::string fixture() {
  return test::readFile(test::fixturePath(QStringLiteral("badges/finder-note-urls.xml"))).toStdString();
}

// The same property list in binary form, as libplist writes it; empty when it is no property list.
std::string binaryForm(const std::string& bytes) {
  plist_t root = nullptr;
  // The root stays null when the bytes cannot be parsed, which is how the caller is told that
  // there is no binary form.
  plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
  if (!root) return {};
  return test::binaryPlist(root);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(KeyedURLArchive, RoundTripsInOrderAsABinaryArchive) {
  // The lists cover none, one and several URLs. The last is deliberately unsorted, so reordering
  // would be noticed, and its percent escapes must come back unchanged.
  for (const Urls& urls : {Urls{}, Urls{"file:///home/ann/My%20list.txt"},
                           Urls{"file:///b", "file:///a/", "file:///home/ann/%C3%A9t%C3%A9.txt", "file:///b2"}}) {
    const auto bytes = KeyedURLArchive::encode(urls);
    ASSERT_TRUE(bytes);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // binary property list header.
    EXPECT_EQ(bytes->rfind("bplist00", 0), 0u);
    const auto back = KeyedURLArchive::decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, urls);
  }
  EXPECT_FALSE(KeyedURLArchive::encode({"file:///a", ""}));
  EXPECT_FALSE(KeyedURLArchive::encode({std::string("file:///a\0b", 11)}));
}

TEST(KeyedURLArchive, WritesTheShapeOfTheSystemArchiver) {
  const auto bytes = KeyedURLArchive::encode({"file:///a", "file:///b"});
  ASSERT_TRUE(bytes);
  plist_t root = nullptr;
  plist_from_memory(bytes->data(), uint32_t(bytes->size()), &root);
  ASSERT_TRUE(root);
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  // The text is copied before libplist's buffer is released.
  const std::string text(xml, length);
  plist_to_xml_free(xml);
  plist_free(root);
  // Only the presence of these parts is checked, not their order or the indexes, so the layout of
  // the objects may change without breaking this test.
  for (const char* part : {"<key>$archiver</key>", "<string>NSKeyedArchiver</string>", "<integer>100000</integer>",
                           "<key>CF$UID</key>", "<key>NS.objects</key>", "<key>NS.base</key>",
                           "<key>NS.relative</key>", "<string>NSURL</string>", "<string>NSArray</string>"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST(KeyedURLArchive, DecodesTheArchiveTheSystemWrites) {
  // Hand-written as the macOS archiver writes it: XML, an NSMutableArray, classes shared by UID.
  // In either form: references stay dictionaries with "CF$UID" when the XML is made binary.
  for (const std::string& bytes : {fixture(), binaryForm(fixture())}) {
    const auto urls = KeyedURLArchive::decode(bytes);
    ASSERT_TRUE(urls);
    EXPECT_EQ(*urls, (Urls{"file:///Users/ann/My%20list.txt", "file:///Applications/Safari.app/"}));
  }
}

// A binary archive of two URLs, as the application writes it, except that the second names the
// object at `secondClass` as its class (6 is the URLs' class, 7 the array's).
std::string twoURLs(uint64_t secondClass) {
  // Adding a node to a dictionary or array hands its ownership to that container. Each value must
  // therefore be a new node that is added once, and releasing the root releases the whole tree.
  auto dict = [](std::initializer_list<std::pair<const char*, plist_t>> items) {
    plist_t d = plist_new_dict();
    for (const auto& [key, value] : items) plist_dict_set_item(d, key, value);
    return d;
  };
  auto classDict = [&](const char* name) {
    plist_t chain = plist_new_array();
    plist_array_append_item(chain, plist_new_string(name));
    plist_array_append_item(chain, plist_new_string("NSObject"));
    return dict({{"$classname", plist_new_string(name)}, {"$classes", chain}});
  };
  plist_t members = plist_new_array();
  plist_array_append_item(members, plist_new_uid(2));
  plist_array_append_item(members, plist_new_uid(4));
  // References are positions in this array: 0 is $null, 1 the array, 2 and 4 the URLs, 3 and 5
  // their strings, 6 and 7 the classes. Inserting or moving an object means renumbering the UIDs
  // that point past it.
  plist_t objects = plist_new_array();
  for (plist_t o : {plist_new_string("$null"), dict({{"NS.objects", members}, {"$class", plist_new_uid(7)}}),
                    dict({{"NS.base", plist_new_uid(0)}, {"NS.relative", plist_new_uid(3)}, {"$class", plist_new_uid(6)}}),
                    plist_new_string("file:///a"),
                    dict({{"NS.base", plist_new_uid(0)}, {"NS.relative", plist_new_uid(5)}, {"$class", plist_new_uid(secondClass)}}),
                    plist_new_string("file:///b"), classDict("NSURL"), classDict("NSArray")}) {
    plist_array_append_item(objects, o);
  }
  plist_t root = dict({{"$version", plist_new_uint(100000)}, {"$archiver", plist_new_string("NSKeyedArchiver")},
                       {"$top", dict({{"root", plist_new_uid(1)}})}, {"$objects", objects}});
  return test::binaryPlist(root);
}

TEST(KeyedURLArchive, EveryMemberIsCheckedNotOnlyTheFirst) {
  EXPECT_EQ(KeyedURLArchive::decode(twoURLs(6)), (Urls{"file:///a", "file:///b"}));
  // The second member is of another class, or its string holds a NUL: the URLs seen before
  // the failure are no list.
  std::string withNul = twoURLs(6);
  withNul[withNul.find("file:///b") + 8] = '\0';
  for (const std::string& bytes : {twoURLs(7), withNul}) {
    Urls seen;
    std::string error;
    // decodeEach() hands out URLs as it goes, so the first has already been delivered when the
    // second fails. Callers must discard what they collected on false; decode() returns no list at
    // all. The callback copies the view into a string of its own.
    EXPECT_FALSE(KeyedURLArchive::decodeEach(bytes, [&seen](std::string_view url) { seen.emplace_back(url); }, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(seen, (Urls{"file:///a"}));
    EXPECT_FALSE(KeyedURLArchive::decode(bytes));
  }
}

TEST(KeyedURLArchive, RejectsEverythingButAnArrayOfURLs) {
  const std::string good = fixture();
  const std::string binary = *KeyedURLArchive::encode({"file:///a", "file:///b"});
  const std::string plainArrayBytes =
      PropertyList::serialize(QVariantList{QStringLiteral("file:///a")})->toStdString();

  // Each replacement changes all matches in the fixture. NSURL thus becomes NSString in both the
  // class name and its chain, and the row tests the class and not a mismatch. If a searched text
  // were not found, the good archive would decode and the row would fail.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"junk", "not a property list at all"},
      {"a truncated archive", binary.substr(0, binary.size() / 2)},
      {"a plain array of strings", plainArrayBytes},
      {"another archiver", replaced(good, "NSKeyedArchiver", "NSArchiver")},
      {"another version", replaced(good, "<integer>100000</integer>", "<integer>200000</integer>")},
      {"no $null first", replaced(good, "<string>$null</string>", "<string>null</string>")},
      {"a dictionary at the root", replaced(good, "NSMutableArray", "NSDictionary")},
      {"members that are strings", replaced(good, "NSURL", "NSString")},
      {"a class chain that disagrees", replaced(good, "<string>NSURL</string>\n\t\t\t\t<string>NSObject",
                                                "<string>NSObject</string>\n\t\t\t\t<string>NSURL")},
      {"a URL with a base", replaced(good, "<integer>0</integer>", "<integer>3</integer>")},
      {"a URL string that is a number",
       replaced(good, "<string>file:///Users/ann/My%20list.txt</string>", "<integer>7</integer>")},
      {"a reference out of range", replaced(good, "<integer>6</integer>", "<integer>600</integer>")},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(KeyedURLArchive::decode(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // The binary form is read by another path; it must refuse the same.
    const std::string binary = binaryForm(c.bytes);
    // Rows that are no property list have no binary form, so there is nothing further to try for
    // them.
    if (!binary.empty()) {
      EXPECT_FALSE(KeyedURLArchive::decode(binary)) << c.what << ", binary";
    }
  }
}

}  // namespace
}  // namespace quillet
