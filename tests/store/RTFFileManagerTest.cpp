#include "store/RTFFileManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

#include "FixtureApplications.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Volumes.h"
#include "store/URLProvider.h"
#include "store/URLtoPathConverter.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// Ends with a slash, so callers append an application's folder name directly and
// relativeLocation() can cut it off by length.
QString quillets() { return URLProvider::quilletStorageURL().toLocalFile(); }

// The note's place below the Quillets folder, or "(none)".
QString relativeLocation(const std::optional<QUrl>& url) {
  if (!url) return QStringLiteral("(none)");
  const QString path = url->toLocalFile();
  // A location outside the folder keeps its full path behind a prefix, so it cannot equal an
  // expected place and the failure shows where it went.
  return path.startsWith(quillets()) ? path.mid(quillets().size()) : QStringLiteral("outside: ") + path;
}

// The result is optional because a codec may fail; this one never does. The text first becomes
// {\rtf1 first}.
std::optional<QByteArray> fakeRTF(const AttributedString& s) {
  return QByteArray("{\\rtf1 ") + s.string().toUtf8() + '}';
}

class RTFFileManagerTest : public ::testing::Test {
 protected:
  // Clears the whole application storage, not just the Quillets folder, since some tests also use
  // the folder of free-standing notes.
  void SetUp() override {
    QDir(URLProvider::appStorageURL().toLocalFile()).removeRecursively();
    QDir().mkpath(quillets());
  }
  test::FixtureApplications apps_;
  // Fixes the startup volume's name, so that a Finder path such as "Macintosh HD:Users:ann:" maps
  // to /Users/ann/ on any machine, while other volumes map below /Volumes.
  ScopedVolumeName startupVolume_{QStringLiteral("Macintosh HD")};
  RTFFileManager files_{fakeRTF};
};

TEST_F(RTFFileManagerTest, WorkedExamples) {
  enum Rule { Location, HierarchicalName };
  const struct {
    Rule rule;
    const char* bundleID;
    const char* docID;
    const char* expected;
  } cases[] = {
      {Location, "com.apple.Safari", "com.apple.Safari", "Safari/com.apple.Safari/ Note.rtfd"},
      {Location, "com.apple.TextEdit", "/Users/ann/list.txt", "TextEdit/Users/ann/list.txt/ Note.rtfd"},
      {Location, "com.apple.TextEdit", "/Users/ann/My list.txt", "TextEdit/Users/ann/My list.txt.rtfd"},
      {Location, "com.apple.finder", "Macintosh HD:Users:ann:Documents:", "Finder/Users/ann/Documents/ Note.rtfd"},
      {Location, "com.apple.Preview", "file:///Users/ann/scan.pdf", "Preview/file:   Users ann scan.pdf.rtfd"},
      {Location, "com.apple.Safari", "ftp://H/pub/a.txt?x=1", "Safari/ftp:  H pub a.txt?x=1.rtfd"},
      {HierarchicalName, "com.apple.Safari", "ftp://H/pub/a.txt?x=1", "ftp/H/pub/a.txt/x=1/ Note"},
      {HierarchicalName, "com.apple.Safari", "ftp://H:2121/pub/a.txt", "ftp/HOptional(2121)//pub/a.txt/ Note"},
  };
  for (const auto& c : cases) {
    const QString bundleID = QString::fromUtf8(c.bundleID), docID = QString::fromUtf8(c.docID);
    // A Location row tests the complete place, with application folder and extension. A
    // HierarchicalName row asks the converter alone, so its expected value has neither, and the
    // query x=1 becomes a folder of its own.
    const QString got = c.rule == Location ? relativeLocation(files_.fileURLFor(bundleID, docID))
                                           : URLtoPathConverter::hierarchalStringFor(bundleID, docID);
    EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.docID;
  }
}

TEST_F(RTFFileManagerTest, LocationsOfEveryKind) {
  const QString textEdit = QStringLiteral("com.apple.TextEdit");
  const struct {
    const char* bundleID;
    QString docID;
    const char* expected;
  } cases[] = {
      // "#", "?" and "%" of a path are literal: three files, not one.
      {"com.apple.TextEdit", QStringLiteral("/home/ann/C#.txt"), "TextEdit/home/ann/C#.txt/ Note.rtfd"},
      {"com.apple.TextEdit", QStringLiteral("/home/ann/C?x"), "TextEdit/home/ann/C?x/ Note.rtfd"},
      {"com.apple.TextEdit", QStringLiteral("/home/ann/C"), "TextEdit/home/ann/C/ Note.rtfd"},
      {"com.apple.TextEdit", QStringLiteral("/home/ann/100%"), "TextEdit/home/ann/100%/ Note.rtfd"},
      {"com.apple.TextEdit", QStringLiteral("/home/ann/a%20b"), "TextEdit/home/ann/a%20b/ Note.rtfd"},
      // Flat: every "/" becomes " ".
      {"com.apple.Safari", QStringLiteral("http://h/a/b"), "Safari/http:  h a b.rtfd"},
      // A blank makes it no URL: the id is used as it stands.
      {"com.apple.Safari", QStringLiteral("http://h/a b"), "Safari/http:/h/a b.rtfd"},
      // So does a tab, which a file name may hold.
      {"com.apple.TextEdit", QStringLiteral("/home/ann/a\tb.txt"), "TextEdit/home/ann/a\tb.txt.rtfd"},
      // A Finder path whose volume name is a scheme is a URL: flat.
      {"com.apple.finder", QStringLiteral("Macintosh:Users:ann:"), "Finder/Macintosh:Users:ann:.rtfd"},
      // A Finder path on another volume.
      {"com.apple.finder", QStringLiteral("Backup HD:Photos:"), "Finder/Volumes/Backup HD/Photos/ Note.rtfd"},
      // Not installed: the last component of the bundle id names the folder.
      {"org.example.Writer", QStringLiteral("org.example.Writer"), "Writer/org.example.Writer/ Note.rtfd"},
      // Display names that would lead elsewhere.
      {"org.example.Dots", QStringLiteral("/x"), "Dots/x/ Note.rtfd"},
      {"org.example.Slashes", QStringLiteral("/x"), "..-..-etc/x/ Note.rtfd"},
      // Ids with "." or ".." segments, NUL or nothing get no file: "/a/../b" would be the file of
      // "/b", "/x/./y" that of "/x/y".
      {"com.apple.TextEdit", QStringLiteral("../../../etc/passwd"), "(none)"},
      {"com.apple.TextEdit", QStringLiteral("/a/../../x"), "(none)"},
      {"com.apple.TextEdit", QStringLiteral("../up here"), "(none)"},
      {"com.apple.TextEdit", QStringLiteral("/a/../b"), "(none)"},
      {"com.apple.TextEdit", QStringLiteral("/x/./y"), "(none)"},
      {"com.apple.TextEdit", QStringLiteral("/x/./my list"), "(none)"},
      {"com.apple.TextEdit", QStringLiteral("/x/.../y"), "TextEdit/x/.../y/ Note.rtfd"},
      {"com.apple.TextEdit", QStringLiteral("/x/.."), "(none)"},
      {"com.apple.finder", QStringLiteral("Macintosh HD:a::b:"), "(none)"},
      {"com.apple.finder", QStringLiteral("Macintosh HD:a::::etc:"), "(none)"},
      {"com.apple.TextEdit", QStringLiteral("/a") + QChar(0) + QStringLiteral("b c"), "(none)"},
      {"com.apple.TextEdit", QString(), "(none)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relativeLocation(files_.fileURLFor(QString::fromUtf8(c.bundleID), c.docID)), QString::fromUtf8(c.expected))
        << c.docID.toStdString();
  }
  // What a URL hides in its escapes cannot climb either.
  EXPECT_EQ(relativeLocation(files_.hierarchalFileURLFor(textEdit, QStringLiteral("ftp://h/%2E%2E/%2E%2E/%2E%2E/x"))),
            QStringLiteral("(none)"));
  EXPECT_EQ(relativeLocation(files_.hierarchalFileURLFor(textEdit, QStringLiteral("ftp://h/a%00b"))),
            QStringLiteral("(none)"));
}

// The limit counts UTF-8 bytes of one path component, so the samples include names that are short
// in characters but too long in bytes. The blanks in the two path samples make them flat, which
// puts all their characters into one component.
TEST_F(RTFFileManagerTest, OverLongNamesAreShortenedDeterministically) {
  const QString safari = QStringLiteral("com.apple.Safari");
  const QString longURL = QStringLiteral("http://h/") + QString(300, u'a');
  const QString accented = QStringLiteral("/") + QString(200, QChar(0xE9)) + QStringLiteral(" x");  // 2 bytes each
  // Each of the 80 symbols takes 4 bytes in UTF-8 and 2 units in a QString: 320 bytes, but only
  // 160 units. Counting units would miss the overflow, and a careless cut could split a symbol in
  // half.
  const QString astral = QStringLiteral("/") + QString::fromUtf8("\xF0\x9F\x93\x9D").repeated(80) + QStringLiteral(" x");
  for (const QString& docID : {longURL, longURL + u'b', accented, astral}) {
    const auto url = files_.fileURLFor(safari, docID);
    ASSERT_TRUE(url) << docID.toStdString();
    // The place is worked out anew from the IDs at each call, so an unstable name would leave a
    // saved note unfindable.
    EXPECT_EQ(url, files_.fileURLFor(safari, docID));
    const QString name = QFileInfo(url->toLocalFile()).fileName();
    EXPECT_LE(name.toUtf8().size(), RTFFileManager::kMaxComponentBytes);
    EXPECT_TRUE(name.endsWith(QLatin1String(".rtfd"))) << name.toStdString();
    EXPECT_TRUE(name.contains(u'~')) << name.toStdString();
    // Half a surrogate pair does not survive the trip through UTF-8, so a name cut inside a symbol
    // would come back changed.
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);  // no broken character
    // Creating the file shows that the file system accepts the shortened name as well.
    EXPECT_TRUE(files_.createFileFor(safari, docID, AttributedString(QStringLiteral("long")))) << docID.toStdString();
  }
  // These IDs differ only in a letter after the 300th a. Cutting at the limit alone would give
  // both the same file, so the short name has to depend on the whole ID.
  EXPECT_NE(files_.fileURLFor(safari, longURL), files_.fileURLFor(safari, longURL + u'b'));
  const QString fits = QStringLiteral("http://h/") + QString(240, u'a');  // 255 bytes with ".rtfd"
  // A name within the limit is not touched: all 240 letters remain and no "~" is added.
  EXPECT_EQ(QFileInfo(files_.fileURLFor(safari, fits)->toLocalFile()).fileName(),
            QStringLiteral("http:  h ") + QString(240, u'a') + QStringLiteral(".rtfd"));
  EXPECT_TRUE(files_.createFileFor(safari, fits, AttributedString(QStringLiteral("fits"))));  // written atomically too
}

TEST_F(RTFFileManagerTest, CreatesAndReplacesNoteFiles) {
  const QString textEdit = QStringLiteral("com.apple.TextEdit");
  const QString docID = QStringLiteral("/Users/ann/list.txt");
  ASSERT_TRUE(files_.createFileFor(textEdit, docID, AttributedString(QStringLiteral("first"))));
  const QString path = files_.fileURLFor(textEdit, docID)->toLocalFile();
  EXPECT_EQ(test::readFile(path), QByteArray("{\\rtf1 first}"));

  // The editor's later saves make a package there; creating again replaces it.
  QFile::remove(path);
  // This turns the note's path into a folder holding TXT.rtf. A plain rename cannot put a file in
  // place of a folder, so replacing it is a different case from overwriting a file.
  test::writeFile(path + QStringLiteral("/TXT.rtf"), "{\\rtf1 package}");
  ASSERT_TRUE(files_.createFileFor(textEdit, docID, AttributedString(QStringLiteral("second"))));
  // The path must be a plain file again, not a folder with the new text somewhere inside.
  EXPECT_TRUE(QFileInfo(path).isFile());
  EXPECT_EQ(test::readFile(path), QByteArray("{\\rtf1 second}"));
}

TEST_F(RTFFileManagerTest, FailedCreationsLeaveNothingThatLooksLikeANote) {
  const QString textEdit = QStringLiteral("com.apple.TextEdit");
  const QString docID = QStringLiteral("/Users/ann/list.txt");
  const QString path = files_.fileURLFor(textEdit, docID)->toLocalFile();

  // Here the codec yields nothing; the manager made below is given no codec at all. Both must fail
  // before a file appears at the note's path.
  RTFFileManager failingCodec([](const AttributedString&) { return std::optional<QByteArray>(); });
  EXPECT_FALSE(failingCodec.createFileFor(textEdit, docID, AttributedString(QStringLiteral("x"))));
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(RTFFileManager().createFileFor(textEdit, docID, AttributedString(QStringLiteral("x"))));
  EXPECT_FALSE(QFileInfo::exists(path));

  // Only write() is replaced; the other operations keep the base class's behavior, so a save can
  // get as far as creating a file before the disk seems full.
  struct FailingWrites : FileSystem {
    ssize_t write(int, const void*, size_t) override {
      errno = ENOSPC;
      return -1;
    }
  } full;
  {
    // The inner scope limits the failing writes to this one call.
    ScopedFileSystem scoped(full);
    EXPECT_FALSE(files_.createFileFor(textEdit, docID, AttributedString(QStringLiteral("x"))));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  // Hidden entries are listed because temporaries have names starting with a dot. A folder that
  // was never made also lists as empty.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());

  // A hostile id writes nothing anywhere.
  const QString storage = URLProvider::appStorageURL().toLocalFile();
  EXPECT_FALSE(files_.createFileFor(textEdit, QStringLiteral("../../../../escaped"), AttributedString(QStringLiteral("x"))));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(storage).absolutePath() + QStringLiteral("/escaped/ Note.rtfd")));
}

TEST_F(RTFFileManagerTest, NeverWritesOverOrRemovesAFolderOfOtherNotes) {
  const QString textEdit = QStringLiteral("com.apple.TextEdit");
  // "/a/x y" lies at TextEdit/a/x y.rtfd, and "/a/x y.rtfd/z w" inside it.
  ASSERT_TRUE(files_.createFileFor(textEdit, QStringLiteral("/a/x y.rtfd/z w"), AttributedString(QStringLiteral("z"))));
  const QString inner = files_.fileURLFor(textEdit, QStringLiteral("/a/x y.rtfd/z w"))->toLocalFile();
  // The flat place of "/a/x y" is taken by a folder that holds another note. Replacing or removing
  // it as if it were this note's package would destroy that other note, so both calls must refuse.
  EXPECT_FALSE(files_.createFileFor(textEdit, QStringLiteral("/a/x y"), AttributedString(QStringLiteral("x"))));
  EXPECT_FALSE(files_.removeFileForNote(textEdit, QStringLiteral("/a/x y")));
  // The inner note has to survive both refusals.
  EXPECT_TRUE(QFileInfo(inner).isFile());
}

TEST_F(RTFFileManagerTest, RemovesOnlyTheNotesOwnItem) {
  const QString textEdit = QStringLiteral("com.apple.TextEdit");
  const QString nested = QStringLiteral("/Users/ann/list.txt");
  // An empty text still makes a file, so there is something to remove.
  ASSERT_TRUE(files_.createFileFor(textEdit, nested, {}));
  EXPECT_TRUE(files_.removeFileForNote(textEdit, nested));
  EXPECT_FALSE(QFileInfo::exists(files_.fileURLFor(textEdit, nested)->toLocalFile()));
  // Only " Note.rtfd" goes. The folder named after the document stays, as do its parents, which is
  // why the application's folder does not count as empty just below.
  EXPECT_TRUE(QFileInfo(quillets() + QStringLiteral("TextEdit/Users/ann/list.txt")).isDir());
  EXPECT_FALSE(files_.ifEmptyRemoveDirectoryFor(textEdit));  // the emptied folders stay

  const QString safari = QStringLiteral("com.apple.Safari");
  const QString page = QStringLiteral("http://h/p");
  const QString package = files_.fileURLFor(safari, page)->toLocalFile();
  // A package with an attachment: removing the note must take the folder and both files in it.
  test::writeFile(package + QStringLiteral("/TXT.rtf"), "{\\rtf1 p}");
  test::writeFile(package + QStringLiteral("/image.png"), "png");
  EXPECT_TRUE(files_.removeFileForNote(safari, page));
  EXPECT_FALSE(QFileInfo::exists(package));
  // A flat note lies directly in the application's folder, so nothing is left in it once the
  // package is gone.
  EXPECT_TRUE(files_.ifEmptyRemoveDirectoryFor(safari));  // its last note was flat
  EXPECT_FALSE(QFileInfo::exists(quillets() + QStringLiteral("Safari")));

  // Refused removals report on standard output, which is captured here. The first has no file any
  // more and the second has an ID that climbs out of the folder.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(files_.removeFileForNote(safari, page));
  EXPECT_FALSE(files_.removeFileForNote(textEdit, QStringLiteral("../../x")));
  EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
}

TEST_F(RTFFileManagerTest, AnApplicationFolderIsEmptyWithoutVisibleEntriesHiddenFoldersOrHiddenNotes) {
  const QString preview = QStringLiteral("com.apple.Preview");
  const QString folder = quillets() + QStringLiteral("Preview/");
  // Only the first two rows allow removal: files with folder-view settings do not keep a folder
  // alive and go with it. Hidden folders and hidden notes do keep it, although a plain listing
  // would not show them.
  const struct {
    const char* what;
    std::vector<const char*> files;  // relative to the folder; a trailing "/" makes a folder
    bool removed;
  } cases[] = {
      {"empty", {}, true},
      {"only folder-view settings", {".directory", ".DS_Store"}, true},
      {"a visible note", {"http:  h.rtfd"}, false},
      {"a visible folder", {"Users/"}, false},
      {"a hidden folder", {".config/"}, false},
      {"a hidden note file", {".x y.rtfd"}, false},
  };
  for (const auto& c : cases) {
    // Each row starts from a newly made folder, so entries of the row before cannot decide the
    // outcome.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const char* f : c.files) {
      const QString name = QString::fromUtf8(f);
      if (name.endsWith(u'/')) QDir().mkpath(folder + name);
      else test::writeFile(folder + name, "x");
    }
    EXPECT_EQ(files_.ifEmptyRemoveDirectoryFor(preview), c.removed) << c.what;
    EXPECT_EQ(QFileInfo::exists(folder), !c.removed) << c.what;
    if (!c.removed) {
      // A refusal must leave every entry in place, including hidden ones; deleting some before
      // giving up would lower this count.
      EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), qsizetype(c.files.size())) << c.what;
    }
  }
  QDir(folder).removeRecursively();
  test::LogCapture log;
  EXPECT_FALSE(files_.ifEmptyRemoveDirectoryFor(preview));  // missing: logged, nothing removed
  EXPECT_TRUE(log.contains("cannot list"));
  // The call on a missing application folder must not fall back to its parent.
  EXPECT_TRUE(QFileInfo(quillets()).isDir());
}

// At start, what interrupted saves left in either note folder, at any depth, goes once it is stale.
TEST_F(RTFFileManagerTest, AtStartTheNoteFoldersLoseStaleTemporaries) {
  // One leftover lies several folders deep among the application notes and the other directly in
  // the folder of free-standing notes, so both places and the descent into subfolders are covered.
  const QStringList stale = {quillets() + QStringLiteral("TextEdit/home/ann/.a.txt.rtfd.tmp-1abc"),
                             URLProvider::noteStorageURL().toLocalFile() + QStringLiteral("/.Plans.rtfd.tmp-2abc")};
  const QString fresh = quillets() + QStringLiteral("TextEdit/.TextEdit Note.rtfd.tmp-3abc");
  for (const QString& path : stale + QStringList{fresh}) test::writeFile(path, "old text");
  // Moves the modification time back by 3600 seconds, one hour. Qt sets file times only on an open
  // file, hence the open() first.
  for (const QString& path : stale) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }
  RTFFileManager::removeStaleTemporaries();
  for (const QString& path : stale) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  // Its name has the same pattern as the stale ones, so its recent time alone saves it: such a
  // file could belong to a save still under way.
  EXPECT_TRUE(QFileInfo::exists(fresh));
}

TEST_F(RTFFileManagerTest, OlderEditionAndFreeStandingNotes) {
  // The lookup prints the URL it finds. Capture ends before the assertions, so that their messages
  // reach the real output.
  testing::internal::CaptureStdout();
  const auto old = files_.oldFileURLForBundleID(QStringLiteral("com.apple.TextEdit"), QStringLiteral("/Users/ann/list.txt"));
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(old);
  // The older layout is flat even for a path without blanks: every slash becomes a blank, so the
  // name starts with one.
  EXPECT_EQ(old->toLocalFile(), URLProvider::oldQuilletStorageURL().toLocalFile() + QStringLiteral("TextEdit/ Users ann list.txt.rtfd"));
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // the printed line.
  EXPECT_EQ(printed.rfind("fileURL = ", 0), 0u);

  EXPECT_EQ(files_.rtfFileURLForNoteWithNamed(QStringLiteral("Shopping"))->toLocalFile(),
            URLProvider::noteStorageURL().toLocalFile() + QStringLiteral("Shopping.rtfd"));
  EXPECT_EQ(files_.oldRTFFileURLForNoteWithNamed(QStringLiteral("Shopping"))->toLocalFile(),
            URLProvider::oldNoteStorageURL().toLocalFile() + QStringLiteral("Shopping.rtfd"));
  // A free-standing note's name must be a single component: names that climb, contain a slash or
  // NUL, or are empty get no URL.
  for (const QString& name : {QStringLiteral("../Quillets/x"), QStringLiteral("a/b"), QString(), QStringLiteral("a") + QChar(0)}) {
    EXPECT_FALSE(files_.rtfFileURLForNoteWithNamed(name)) << name.toStdString();
  }
}

// An application's folder, a folder of a document note or the notes folder itself replaced by a link
// would have the note read and written wherever the link leads: such a note gets no file.
TEST_F(RTFFileManagerTest, NotesAreNeverReachedThroughALinkedFolder) {
  const QString textEdit = QStringLiteral("com.apple.TextEdit");
  const QString docID = QStringLiteral("/Users/ann/list.txt");
  QTemporaryDir elsewhere;
  const auto link = [&](const QString& place) {
    QDir().mkpath(QFileInfo(place).absolutePath());
    QDir(place).removeRecursively();
    QFile::remove(place);
    ASSERT_TRUE(QFile::link(elsewhere.path(), place));
  };
  ASSERT_TRUE(files_.fileURLFor(textEdit, docID));
  const QString notePath = files_.fileURLFor(textEdit, docID)->toLocalFile();
  const QString base = quillets().endsWith('/') ? quillets() : quillets() + '/';
  const QString appFolder = base + notePath.mid(base.size()).section('/', 0, 0);
  for (const QString& place : {appFolder, QFileInfo(notePath).absolutePath()}) {
    SCOPED_TRACE(place.toStdString());
    link(place);
    test::LogCapture log;
    EXPECT_FALSE(files_.fileURLFor(textEdit, docID));
    EXPECT_FALSE(files_.createFileFor(textEdit, docID, AttributedString(QStringLiteral("secret"))));
    EXPECT_TRUE(log.contains("is a symbolic link")) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QFile::remove(place);
  }
  const QString notes = URLProvider::noteStorageURL().toLocalFile();
  link(notes.endsWith('/') ? notes.chopped(1) : notes);
  EXPECT_FALSE(files_.rtfFileURLForNoteWithNamed(QStringLiteral("Shopping")));
}

}  // namespace
}  // namespace quillet
