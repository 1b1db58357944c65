/*
 * Checks the choice of icon source from a document id and the application it belongs to, then that
 * every choice in the table yields an actual image. The choice is a value that can be compared
 * without drawing anything.
 */
#include "store/DocumentIconProvider.h"

#include <gtest/gtest.h>

#include "platform/foundation/Volumes.h"

namespace quillet {
namespace {

// Finder ids separate folders with colons. The startup volume's name is dropped, so "Macintosh
// HD:Users:ann:My list.txt" becomes "/Users/ann/My list.txt", while another volume goes under
// /Volumes. A final colon means a folder. For a slash path, a plain name gives its extension,
// "txt", but one with a blank gives the whole path.
TEST(DocumentIconProvider, ChoosesTheIconByApplicationAndId) {
  using Kind = DocumentIconSource::Kind;
  // Fixes the volume name for this test, since the split between "/" and "/Volumes" depends on it
  // and must not follow the machine.
  ScopedVolumeName startupVolume(QStringLiteral("Macintosh HD"));
  const struct {
    const char* docID;
    const char* bundleID;
    DocumentIconSource expected;
  } cases[] = {
      {"Macintosh HD:Users:ann:Documents:", "com.apple.finder", {Kind::Folder, {}}},
      {"Backup:Any:", "com.cocoatech.PathFinder", {Kind::Folder, {}}},
      {"Macintosh HD:Users:ann:My list.txt", "com.apple.finder", {Kind::FileAtPath, QStringLiteral("/Users/ann/My list.txt")}},
      {"Other HD:x.txt", "com.apple.finder", {Kind::FileAtPath, QStringLiteral("/Volumes/Other HD/x.txt")}},
      {"anything", "com.bohemiancoding.sketch3", {Kind::FileType, QStringLiteral("sketch")}},
      {"/Users/ann/list.txt", "com.apple.TextEdit", {Kind::FileType, QStringLiteral("txt")}},
      {"/Users/ann/My list.txt", "com.apple.TextEdit", {Kind::FileAtPath, QStringLiteral("/Users/ann/My list.txt")}},
      {"file:///Users/ann/list.txt", "com.apple.TextEdit", {Kind::GenericLocation, {}}},
      {"https://example.org/", "com.apple.Safari", {Kind::WebLocation, {}}},
      {"http://example.org/", "com.apple.Safari", {Kind::WebLocation, {}}},
      {"HTTP://example.org/", "com.apple.Safari", {Kind::GenericLocation, {}}},  // schemes compare exactly
      {"ftp://h/a.txt", "com.apple.Safari", {Kind::FtpLocation, {}}},
      {"mailto:ann@example.org", "com.apple.Mail", {Kind::FileType, QString()}},
  };
  for (const auto& c : cases) {
    const auto got = DocumentIconProvider::iconSourceForDocumentPath(QString::fromUtf8(c.docID), QString::fromUtf8(c.bundleID));
    EXPECT_EQ(got.kind, c.expected.kind) << c.docID;
    EXPECT_EQ(got.value, c.expected.value) << c.docID;
    // This holds for the empty file type of the mailto row as well.
    EXPECT_FALSE(DocumentIconProvider::iconImageForDocumentPath(QString::fromUtf8(c.docID), QString::fromUtf8(c.bundleID)).isNull())
        << c.docID;
  }
}

}  // namespace
}  // namespace quillet
