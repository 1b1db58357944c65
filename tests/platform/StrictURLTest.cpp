/*
 * Pins down how StrictURL splits text into URL parts, which text it refuses, and how plain paths
 * become file URLs. parse takes text that must already be escaped and reports scheme, host, port
 * and query as absent when the text has none. fileURLWithPath takes an ordinary path instead, so a
 * space that parse refuses is fine there and is escaped on output.
 */
#include "platform/foundation/StrictURL.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

// Marks a part that is absent, as opposed to one that is present but empty.
constexpr const char* kNone = nullptr;

TEST(StrictURL, SplitsLikeFoundation) {
  // Escapes are decoded in the path but kept in the query: "/a%20b/?q=%20" gives "/a b" and
  // "q=%20". A trailing slash is dropped from the path, except when the path is just "/". Port
  // "080" reads as 80, and decoded dots are not resolved, so "/a/%2E%2E/b" stays "/a/../b".
  const struct {
    const char* text;
    const char* scheme;
    const char* host;
    int port;  // -1: none
    const char* path;
    const char* query;
  } cases[] = {
      {"ftp://H/pub/a.txt?x=1", "ftp", "H", -1, "/pub/a.txt", "x=1"},
      {"ftp://H:2121/pub/a.txt", "ftp", "H", 2121, "/pub/a.txt", kNone},
      {"http://ann:pw@example.org:080/a%20b/?q=%20#top", "http", "example.org", 80, "/a b", "q=%20"},
      {"http://h", "http", "h", -1, "", kNone},
      {"http://h/", "http", "h", -1, "/", kNone},
      {"http://[::1]:8080/x", "http", "::1", 8080, "/x", kNone},
      {"file:///Users/ann/scan.pdf", "file", kNone, -1, "/Users/ann/scan.pdf", kNone},
      {"mailto:ann@example.org", "mailto", kNone, -1, "", kNone},
      {"/Users/ann/list.txt", kNone, kNone, -1, "/Users/ann/list.txt", kNone},
      {"/Users/ann/Documents/", kNone, kNone, -1, "/Users/ann/Documents", kNone},
      {"com.apple.Safari", kNone, kNone, -1, "com.apple.Safari", kNone},
      {"/home/ann/C%23.txt", kNone, kNone, -1, "/home/ann/C#.txt", kNone},
      {"/a/%2E%2E/b", kNone, kNone, -1, "/a/../b", kNone},
      {"/a/%FF", kNone, kNone, -1, "/a/%FF", kNone},  // not UTF-8: stays escaped
      {"12:30", kNone, kNone, -1, "12:30", kNone},     // "12" is no scheme
      {"Macintosh:Users:ann:", "Macintosh", kNone, -1, "", kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = StrictURL::parse(QString::fromUtf8(c.text));
    ASSERT_TRUE(url);
    // The null pointer becomes nullopt and other text a filled optional, so the comparison tells
    // an absent part from an empty one.
    EXPECT_EQ(url->scheme(), c.scheme ? std::optional<QString>(QString::fromUtf8(c.scheme)) : std::nullopt);
    EXPECT_EQ(url->host(), c.host ? std::optional<QString>(QString::fromUtf8(c.host)) : std::nullopt);
    EXPECT_EQ(url->port(), c.port < 0 ? std::nullopt : std::optional<int>(c.port));
    EXPECT_EQ(url->path(), QString::fromUtf8(c.path));
    EXPECT_EQ(url->query(), c.query ? std::optional<QString>(QString::fromUtf8(c.query)) : std::nullopt);
  }
}

TEST(StrictURL, RefusesWhatAURLMustEscape) {
  // A percent sign needs two hex digits after it, which "100%", "/a%2" and "/a%zz" lack. Brackets
  // are accepted around an IPv6 host, as in the table above, but not in a path or around "zz".
  for (const char* text : {"", "/Users/ann/My list.txt", "/Users/ann/été.txt", "100%", "/a%2", "/a%zz", "a#b#c",
                           "http://h/a|b", "http://h/{x}", "http://h/a\\b", "http://h/\"q\"", "http://h/<a>",
                           "http://h/a^b", "http://h/a`b", "http://h/a[1]", "http://h:80x/", "http://[::1/",
                           "http://[zz]/", "Macintosh HD:Users:ann:", "a\tb", "line\nbreak"}) {
    EXPECT_FALSE(StrictURL::parse(QString::fromUtf8(text))) << text;
  }
  // The null character is added as a QChar, since the C strings in the list above would end at it.
  EXPECT_FALSE(StrictURL::parse(QStringLiteral("/a") + QChar(0) + QStringLiteral("b")));
}

TEST(StrictURL, FileURLsResolveAgainstTheCurrentFolderAndMarkFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  // The current folder belongs to the whole process, so it is put back at the end for the tests
  // that run later.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // The closing slash appears because sub exists and is a folder; the path below that does not
  // exist gets none.
  EXPECT_EQ(StrictURL::fileURLWithPath(QStringLiteral("sub"))->toLocalFile(), dir.path() + QStringLiteral("/sub/"));
  // Text that looks like a URL is still taken as a relative path.
  EXPECT_EQ(StrictURL::fileURLWithPath(QStringLiteral("http://x"))->toLocalFile(), dir.path() + QStringLiteral("/http://x"));
  EXPECT_EQ(StrictURL::fileURLWithPath(QStringLiteral("/no/such file"))->toString(QUrl::FullyEncoded),
            QStringLiteral("file:///no/such%20file"));
  EXPECT_FALSE(StrictURL::fileURLWithPath(QString()));
  EXPECT_FALSE(StrictURL::fileURLWithPath(QStringLiteral("/a") + QChar(0)));
  QDir::setCurrent(previous);
}

}  // namespace
}  // namespace quillet
