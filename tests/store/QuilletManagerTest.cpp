#include "store/QuilletManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FixtureApplications.h"
#include "RecordTestSupport.h"
#include "platform/distributed/FakeDistributedCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Volumes.h"
#include "platform/plist/KeyedURLArchive.h"
#include "store/NoteContext.h"
#include "store/PreferencesManager.h"
#include "store/Quillet.h"
#include "store/QuilletsSearchController.h"
#include "store/RTFFileManager.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// Covers the badge list alone: its managers get no file manager and no preferences, so tests here
// call only badge methods. The preferences go to a fresh temporary directory per test, which is
// what makes a true first start possible.
class QuilletManagerBadgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps googletest from running the test body, so no test writes to
    // an invalid directory.
    ASSERT_TRUE(config_.isValid() && files_.isValid());
    distributed_.addObserver(QStringLiteral("QuilletChangedNote"), [this](const QString& n) { events_ << n; });
    center_.addObserver(QStringLiteral("BadgesChanged"), this, [this](const Notification& n) { events_ << n.name; });
  }

  // Each call builds a new manager over the same defaults and centers, so calling it again plays
  // the part of a restart. The collaborators are plain pointers to fixture members.
  std::unique_ptr<QuilletManager> manager() {
    QuilletManager::Collaborators c;
    c.sharedDefaults = defaults_.get();
    c.distributedCenter = &distributed_;
    c.notificationCenter = &center_;
    c.applicationRegistry = &apps_.registry();
    return std::make_unique<QuilletManager>(c);
  }
  // What the badge extension sees: the suite's file, read afresh.
  std::optional<std::vector<std::string>> storedForExtension() {
    // Pending changes have to reach the file first, because the domain is then looked up by suite
    // name and directory and not through defaults_.
    defaults_->synchronize();
    const auto domain = UserDefaults::persistentDomain(QStringLiteral("group.com.quilletapp"), config_.path());
    // A missing domain or key gives nullopt, which keeps "never written" apart from a stored list
    // with no entries.
    if (!domain || !domain->contains(QStringLiteral("Finder Notes URLs"))) return std::nullopt;
    return KeyedURLArchive::decode(domain->value(QStringLiteral("Finder Notes URLs")).toByteArray().toStdString());
  }
  QString file(const QString& name) {
    const QString path = files_.filePath(name);
    test::writeFile(path, "x");
    return path;
  }
  // Stored URLs are compared in percent-encoded form: a file named "My list.txt" appears as
  // "My%20list.txt".
  static QString text(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

  QTemporaryDir config_, files_;
  // Held by pointer so that a test can reopen the suite from disk. Its initializer uses config_,
  // which must therefore stay declared above it.
  std::unique_ptr<UserDefaults> defaults_ =
      std::make_unique<UserDefaults>(QStringLiteral("group.com.quilletapp"), config_.path());
  FakeDistributedCenter distributed_;
  NotificationCenter center_;
  test::FixtureApplications apps_;
  QStringList events_;
};

TEST_F(QuilletManagerBadgeTest, FirstStartHasAnEmptyListAndWritesNothing) {
  auto m = manager();
  EXPECT_TRUE(m->finderNoteURLs().isEmpty());
  // Merely constructing a manager and reading its list must not create the preferences file.
  EXPECT_FALSE(QFileInfo::exists(defaults_->filePath()));
  EXPECT_TRUE(events_.isEmpty());
}

TEST_F(QuilletManagerBadgeTest, AddingStoresThenAnnouncesAndRoundTrips) {
  auto m = manager();
  const QString list = file(QStringLiteral("My list.txt"));
  m->addURLtoStoreFor(QStringLiteral("com.apple.TextEdit"), list);
  // The distributed post for the extension comes before the local one.
  EXPECT_EQ(events_, (QStringList{QStringLiteral("QuilletChangedNote"), QStringLiteral("BadgesChanged")}));
  EXPECT_EQ(storedForExtension(), (std::vector<std::string>{text(QUrl::fromLocalFile(list)).toStdString()}));

  // The same URL again, from another note: nothing is written or posted.
  events_.clear();
  m->addURLtoStoreFor(QStringLiteral("org.example.Other"), list);
  EXPECT_TRUE(events_.isEmpty());

  // The document id equals the bundle id here, which marks an application note: its badge goes on
  // the application's own desktop file and not on a path.
  m->addURLtoStoreFor(QStringLiteral("com.apple.Safari"), QStringLiteral("com.apple.Safari"));
  // The id names an existing directory without a trailing slash; the expected URL has one.
  m->addURLtoStoreFor(QStringLiteral("com.apple.TextEdit"), files_.path());
  const QList<QUrl> expected{QUrl::fromLocalFile(list), QUrl::fromLocalFile(apps_.desktopFile(QStringLiteral("com.apple.Safari"))),
                             QUrl::fromLocalFile(files_.path() + u'/')};
  EXPECT_EQ(m->finderNoteURLs(), expected);

  // A reopened suite has only what reached the disk, so the second manager can match the list only
  // if all three URLs were saved in order.
  defaults_ = std::make_unique<UserDefaults>(QStringLiteral("group.com.quilletapp"), config_.path());
  EXPECT_EQ(manager()->finderNoteURLs(), expected);
}

TEST_F(QuilletManagerBadgeTest, BadgeURLsOfEachKindOfNote) {
  auto m = manager();
  // Finder ids may be colon-separated paths that begin with a volume name. Fixing the startup
  // volume's name makes the result predictable: "Macintosh HD:Users:ann:notes.txt" becomes
  // /Users/ann/notes.txt, while the same path on "Backup" gives no URL.
  ScopedVolumeName startupVolume(QStringLiteral("Macintosh HD"));
  const QString cwd = QDir::currentPath();
  const struct {
    const char* bundleID;
    const char* docID;
    std::optional<QString> expected;  // as the extension reads it
  } cases[] = {
      {"com.apple.Safari", "com.apple.Safari", text(QUrl::fromLocalFile(apps_.desktopFile(QStringLiteral("com.apple.Safari"))))},
      {"org.example.Missing", "org.example.Missing", std::nullopt},  // not installed
      {"com.apple.finder", "com.apple.finder", text(QUrl::fromLocalFile(apps_.desktopFile(QStringLiteral("com.apple.finder"))))},
      {"com.apple.finder", "Macintosh HD:Users:ann:notes.txt", QStringLiteral("file:///Users/ann/notes.txt")},
      {"com.apple.finder", "Backup:Users:ann:notes.txt", std::nullopt},
      {"com.apple.TextEdit", "/Users/ann/My list.txt", QStringLiteral("file:///Users/ann/My%20list.txt")},
      {"com.apple.Safari", "http://example.org/", text(QUrl::fromLocalFile(cwd + QStringLiteral("/http://example.org/")))},
      {"com.apple.TextEdit", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto url = m->badgeURLFor(QString::fromUtf8(c.bundleID), QString::fromUtf8(c.docID));
    EXPECT_EQ(url ? std::optional<QString>(text(*url)) : std::nullopt, c.expected) << c.docID;
  }

  // A note without a badge URL changes nothing.
  m->addURLtoStoreFor(QStringLiteral("com.apple.finder"), QStringLiteral("Backup:Users:ann:notes.txt"));
  // Removal works out the badge URL from the two ids just as adding does, so an application that
  // isn't installed leaves nothing to remove.
  m->removeURLfromStoreForNote(QStringLiteral("org.example.Missing"), QStringLiteral("org.example.Missing"));
  EXPECT_TRUE(events_.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(defaults_->filePath()));
}

TEST_F(QuilletManagerBadgeTest, RemovingKeepsTheOrderOfTheOthers) {
  auto m = manager();
  // The middle one of three is removed below, so a removal that swapped in the last entry or
  // reordered the list would show.
  const QString a = file(QStringLiteral("a")), b = file(QStringLiteral("b")), c = file(QStringLiteral("c"));
  for (const QString& p : {a, b, c}) m->addURLtoStoreFor(QStringLiteral("com.apple.TextEdit"), p);
  events_.clear();
  m->removeURLfromStoreForNote(QStringLiteral("com.apple.TextEdit"), b);
  EXPECT_EQ(m->finderNoteURLs(), (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(c)}));
  EXPECT_EQ(events_, (QStringList{QStringLiteral("QuilletChangedNote"), QStringLiteral("BadgesChanged")}));
  events_.clear();
  // Removing a URL that is no longer listed is as silent as adding one twice.
  m->removeURLfromStoreForNote(QStringLiteral("com.apple.TextEdit"), b);
  EXPECT_TRUE(events_.isEmpty());
  EXPECT_EQ(storedForExtension()->size(), 2u);

  // An explicit nudge posts the distributed notification even though the list is unchanged, and
  // leaves out the local BadgesChanged.
  m->notifyFinderExtensionBadgeShouldChange();
  EXPECT_EQ(distributed_.posted().last(), QStringLiteral("QuilletChangedNote"));
  EXPECT_EQ(events_, QStringList{QStringLiteral("QuilletChangedNote")});
}

TEST_F(QuilletManagerBadgeTest, ADamagedStoredListReadsAsEmptyAndIsOverwritten) {
  const std::string notAURL = *KeyedURLArchive::encode({"file:///a", "not a url%"});
  const std::string archive = *KeyedURLArchive::encode({"file:///a"});
  const struct {
    const char* what;
    QVariant value;
  } cases[] = {
      {"junk bytes", QByteArray("garbage")},
      {"half an archive", QByteArray(archive.data(), qsizetype(archive.size() / 2))},
      {"a string, not data", QStringLiteral("file:///a")},
      {"an archive holding a non-URL", QByteArray(notAURL.data(), qsizetype(notAURL.size()))},
  };
  for (const auto& c : cases) {
    // The damaged value goes in before the manager is built, and replaces the good list that the
    // previous case left behind.
    defaults_->setObject(QStringLiteral("Finder Notes URLs"), c.value);
    test::LogCapture log;
    auto m = manager();
    EXPECT_TRUE(m->finderNoteURLs().isEmpty()) << c.what;
    const QString path = file(QStringLiteral("note.txt"));
    m->addURLtoStoreFor(QStringLiteral("com.apple.TextEdit"), path);
    // Only the new URL is on disk afterwards, so nothing of the damaged value is merged into the
    // list.
    EXPECT_EQ(storedForExtension(), (std::vector<std::string>{text(QUrl::fromLocalFile(path)).toStdString()})) << c.what;
  }
}

// --- Notes: lookups, creation and deletion -----------------------------------------------------

class QuilletManagerNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default store and the note folder have fixed locations outside the temporary
    // directories. They must be emptied before the manager is created, or records and files of an
    // earlier test would upset the counts and folder checks.
    test::removeDefaultStore();
    QDir(URLProvider::quilletStorageURL().toLocalFile()).removeRecursively();
    ASSERT_TRUE(config_.isValid() && docs_.isValid());
    QuilletManager::Collaborators c;
    c.sharedDefaults = &defaults_;
    c.distributedCenter = &distributed_;
    c.notificationCenter = &center_;
    c.applicationRegistry = &apps_.registry();
    c.fileManager = &files_;
    c.preferences = &preferences_;
    manager_ = std::make_unique<QuilletManager>(c);
    // Distributed posts carry just a name, so they go into posts_ alone. Local ones also go into
    // notifications_, which is why the two lists differ in length and must not be indexed in
    // parallel.
    distributed_.addObserver(QStringLiteral("QuilletChangedNote"), [this](const QString& n) { posts_.push_back(n); });
    // ResultsChanged is observed although no test expects it: an exact comparison of posts_ then
    // fails if creating or deleting a note sets it off.
    for (const char* name : {"BadgesChanged", "QuilletAdded", "AppNoteCreated", "DocNoteCreated", "QuilletDeleted",
                             "AppNoteDeleted", "DocNoteDeleted", "ResultsChanged"}) {
      center_.addObserver(QLatin1String(name), this, [this](const Notification& n) {
        posts_.push_back(n.name);
        notifications_.push_back(n);
      });
    }
  }

  // Adds a bare record inside a write transaction, going around createNote: the helper itself
  // makes no file, badge or announcement. Tests use it where only lookups matter.
  std::shared_ptr<Quillet> store(const QString& bundleID, const QString& docID) {
    auto q = std::make_shared<Quillet>();
    EXPECT_TRUE(manager_->store()->write([&] {
      q->setAppBundleID(bundleID);
      q->setDocID(docID);
      manager_->store()->add(q);
    }));
    return q;
  }
  // The pair must be one the file manager accepts, since the optional URL is dereferenced without
  // a check.
  QString notePath(const QString& bundleID, const QString& docID) const {
    return files_.fileURLFor(bundleID, docID)->toLocalFile();
  }
  QString document(const QString& name) {
    const QString path = docs_.filePath(name);
    test::writeFile(path, "a document");
    return path;
  }
  // Flattens notes to "bundle|document" strings in list order, so an expectation covers order and
  // a mismatch prints readably.
  static QStringList pairs(const std::vector<std::shared_ptr<Quillet>>& notes) {
    QStringList out;
    for (const auto& q : notes) out << q->appBundleID() + u'|' + q->docID();
    return out;
  }
  int storedCount() { return int(manager_->store()->count(Quillet::schema())); }

  QTemporaryDir config_, docs_;
  // Two separate domains share one directory: this one holds the badge list, standard_ backs the
  // preferences. Both need config_ to be constructed first.
  UserDefaults defaults_{QStringLiteral("group.com.quilletapp"), config_.path()};
  UserDefaults standard_{QStringLiteral("com.quilletapp.Quillet"), config_.path()};
  FakeDistributedCenter distributed_;
  NotificationCenter center_;
  PreferencesManager preferences_{standard_, center_};
  test::FixtureApplications apps_;
  test::FakeRichTextFiles richText_;
  // The converter turns a note's text into predictable bytes, so a test can compare a written file
  // exactly with fakeRichText of the same string.
  RTFFileManager files_{[](const AttributedString& s) { return std::optional<QByteArray>(test::fakeRichText(s.string())); }};
  // Declared after the collaborators it points to, so it is destroyed before them.
  std::unique_ptr<QuilletManager> manager_;
  QStringList posts_;
  std::vector<Notification> notifications_;
};

TEST_F(QuilletManagerNotesTest, LookupsOverTheWholeStore) {
  const QString b = QStringLiteral("org.example.B"), a = QStringLiteral("org.example.A"), c = QStringLiteral("org.example.C");
  store(b, QStringLiteral("/doc/1"));
  store(a, a);
  store(b, b);
  store(c, QStringLiteral("/doc/2"));
  store(QStringLiteral("org.example.X"), b);  // its docID is B's id, but it is X's note
  store(b, QStringLiteral("/doc/3"));

  // Each application appears once, at the place of its first note: records of B, A, B, C, X, B
  // give B, A, C, X.
  EXPECT_EQ(manager_->allAppBundleIDs(), (QStringList{b, a, c, QStringLiteral("org.example.X")}));
  // B's application note is left out because its document id is the bundle id; the rest keep the
  // order in which they were stored.
  EXPECT_EQ(pairs(manager_->docNotesForApp(b)), (QStringList{b + QStringLiteral("|/doc/1"), b + QStringLiteral("|/doc/3")}));
  ASSERT_TRUE(manager_->appNoteForApp(b));
  EXPECT_EQ(manager_->appNoteForApp(b)->docID(), b);
  EXPECT_FALSE(manager_->appNoteForApp(c)) << "only document notes";
  EXPECT_FALSE(manager_->appNoteForApp(QStringLiteral("org.example.Y")));

  // Both ids must match in the same record: C has a document note but no application note, and
  // /doc/1 exists but belongs to B.
  const struct {
    QString bundleID, docID;
    bool has;
  } cases[] = {{b, b, true}, {b, QStringLiteral("/doc/3"), true}, {c, c, false}, {a, QStringLiteral("/doc/1"), false}};
  for (const auto& k : cases) EXPECT_EQ(manager_->hasNoteFor(k.bundleID, k.docID), k.has) << k.bundleID.toStdString() << k.docID.toStdString();

  const auto list = manager_->docNotesForApp(b);
  // This lookup is static and searches only the list it is handed, returning the same object as
  // the list holds.
  ASSERT_TRUE(QuilletManager::docNoteFor(QStringLiteral("/doc/3"), list));
  EXPECT_EQ(QuilletManager::docNoteFor(QStringLiteral("/doc/3"), list), list[1]);
  EXPECT_FALSE(QuilletManager::docNoteFor(QStringLiteral("/doc/9"), list));

  // Quillet's own notes are never document notes.
  store(QStringLiteral("com.quilletapp.Quillet"), QStringLiteral("/doc/own"));
  EXPECT_TRUE(manager_->docNotesForApp(QStringLiteral("com.quilletapp.Quillet")).empty());
}

TEST_F(QuilletManagerNotesTest, IdentifiersCompareByCanonicalEquivalence) {
  const QString composedApp = QStringLiteral("org.example.caf\u00e9"), decomposedApp = QStringLiteral("org.example.cafe\u0301");
  const QString composedDoc = QStringLiteral("/home/ann/r\u00e9sum\u00e9.txt"), decomposedDoc = QStringLiteral("/home/ann/re\u0301sume\u0301.txt");
  store(composedApp, composedApp);
  store(composedApp, composedDoc);
  EXPECT_TRUE(manager_->appNoteForApp(decomposedApp));
  EXPECT_TRUE(manager_->hasNoteFor(decomposedApp, decomposedDoc));
  EXPECT_EQ(manager_->docNotesForApp(decomposedApp).size(), 1u);
  EXPECT_TRUE(QuilletManager::docNoteFor(decomposedDoc, manager_->docNotesForApp(composedApp)));
  EXPECT_EQ(manager_->allAppBundleIDs().size(), 1);

  // Creating the decomposed pair finds the stored note instead of adding a second one, and the
  // text goes to the file that note reads.
  const auto again = manager_->createNote(decomposedApp, decomposedDoc, AttributedString(QStringLiteral("x")));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->docID(), composedDoc);
  EXPECT_EQ(storedCount(), 2);
  EXPECT_EQ(again->rawText(), QStringLiteral("x"));
  EXPECT_EQ(test::readFile(notePath(composedApp, composedDoc)), test::fakeRichText(QStringLiteral("x")));
  EXPECT_FALSE(QFileInfo::exists(notePath(decomposedApp, decomposedDoc))) << "no file that no record reads";
}

TEST_F(QuilletManagerNotesTest, BrowserLookupsFollowTheSearchAndTheNoteWindowsDoNot) {
  const QString safari = QStringLiteral("com.apple.Safari"), edit = QStringLiteral("com.apple.TextEdit");
  store(safari, safari);
  store(safari, QStringLiteral("http://example.org/recipes"));
  store(safari, QStringLiteral("http://example.org/news"));
  store(edit, QStringLiteral("/home/ann/recipes.txt"));

  // "recipes" matches the Safari note by its document only; with "safari" it also matched by app.
  manager_->searchController().setSearchText(QStringLiteral("recipes"));
  EXPECT_EQ(manager_->allAppBundleIDs(), (QStringList{safari, edit}));
  // Without a scope argument the lookup sees only the search results, so "news" and the
  // application note seem absent although they are stored. Code that must know whether a note
  // exists has to pass WholeStore.
  EXPECT_FALSE(manager_->hasNoteFor(safari, QStringLiteral("http://example.org/news")));
  EXPECT_FALSE(manager_->hasNoteFor(safari, safari));
  EXPECT_TRUE(manager_->hasNoteFor(safari, safari, QuilletManager::Scope::WholeStore));
  EXPECT_EQ(pairs(manager_->docNotesForApp(safari)), QStringList{safari + QStringLiteral("|http://example.org/recipes")});
  // The whole store has two document notes for Safari, against the one that "recipes" left above.
  EXPECT_EQ(manager_->docNotesForApp(safari, QuilletManager::Scope::WholeStore).size(), 2u);
  ASSERT_TRUE(manager_->appNoteForApp(safari)) << "the application note never follows the search";

  // A note found by two fields is one document.
  manager_->searchController().setSearchText(QStringLiteral("e"));
  EXPECT_EQ(pairs(manager_->docNotesForApp(safari)),
            (QStringList{safari + QStringLiteral("|http://example.org/recipes"), safari + QStringLiteral("|http://example.org/news")}));

  // A null search text ends the search and brings the hidden notes back.
  manager_->searchController().setSearchText(QString());
  EXPECT_TRUE(manager_->hasNoteFor(safari, QStringLiteral("http://example.org/news")));
}

TEST_F(QuilletManagerNotesTest, CreatingWritesStoresBadgesThenAnnounces) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  const QString doc = document(QStringLiteral("plan.txt"));
  // Whether the document id equals the bundle id decides which of the two specific notifications
  // follows QuilletAdded.
  const struct {
    QString bundleID, docID;
    const char* created;
  } cases[] = {{edit, edit, "AppNoteCreated"}, {edit, doc, "DocNoteCreated"}};
  for (const auto& k : cases) {
    posts_.clear();
    notifications_.clear();
    const auto note = manager_->createNote(k.bundleID, k.docID, AttributedString(QStringLiteral("first words")));
    ASSERT_TRUE(note && note->isStored());
    // The badge posts come first, then the general announcement, then the specific one, so an
    // observer of the last two can count on the badge being listed.
    EXPECT_EQ(posts_, (QStringList{"QuilletChangedNote", "BadgesChanged", "QuilletAdded", QLatin1String(k.created)}));
    // The announcement carries the very object that createNote returns, not another object for the
    // same record.
    EXPECT_EQ(*notifications_.back().objectAs<std::shared_ptr<Quillet>>(), note);
    EXPECT_EQ(test::readFile(notePath(k.bundleID, k.docID)), test::fakeRichText(QStringLiteral("first words")));
    EXPECT_EQ(note->rawText(), QStringLiteral("first words"));
    EXPECT_TRUE(manager_->hasNoteFor(k.bundleID, k.docID));
  }
  // The application note marks the application's desktop file and the document note marks the
  // document, in order of creation.
  EXPECT_EQ(manager_->finderNoteURLs(),
            (QList<QUrl>{QUrl::fromLocalFile(apps_.desktopFile(edit)), QUrl::fromLocalFile(doc)}));
}

TEST_F(QuilletManagerNotesTest, CreatingForAPairThatHasAFileOrARecordKeepsWhatIsThere) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  const QString leftFile = QStringLiteral("/home/ann/left.txt"), hidden = QStringLiteral("/home/ann/hidden.txt");
  // A file left from an earlier failure, without a record.
  test::FakeNoteFiles::put(notePath(edit, leftFile), test::fakeRichText(QStringLiteral("kept")));
  // The text of the file already there wins: "new" is dropped and the fresh record takes "kept".
  auto note = manager_->createNote(edit, leftFile, AttributedString(QStringLiteral("new")));
  ASSERT_TRUE(note && note->isStored());
  EXPECT_EQ(note->rawText(), QStringLiteral("kept"));
  EXPECT_EQ(posts_.back(), QStringLiteral("DocNoteCreated"));

  // A record (hidden by a search, say) with its file: returned and announced, nothing added.
  const auto existing = manager_->createNote(edit, hidden, AttributedString(QStringLiteral("text")));
  // Clearing here leaves only the second creation's posts for the comparison below.
  posts_.clear();
  // The announcements are repeated for a note that already exists, so an observer can't take
  // QuilletAdded as proof that a record was added.
  const auto again = manager_->createNote(edit, hidden, AttributedString(QStringLiteral("other")));
  EXPECT_EQ(again, existing);
  EXPECT_EQ(storedCount(), 2);
  EXPECT_EQ(again->rawText(), QStringLiteral("text"));
  EXPECT_EQ(posts_, (QStringList{"QuilletAdded", "DocNoteCreated"})) << "the badge URL was already listed";
}

TEST_F(QuilletManagerNotesTest, RefusedDocumentIdsLeaveNoTrace) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  // The note of "/home/ann/b", which "." and ".." spellings must never reach.
  const auto neighbour = manager_->createNote(edit, QStringLiteral("/home/ann/b"), AttributedString(QStringLiteral("b's text")));
  ASSERT_TRUE(neighbour);
  posts_.clear();
  const QList<QUrl> badges = manager_->finderNoteURLs();
  const QString cases[] = {QString(), QStringLiteral("/home/ann/a") + QChar(0) + QStringLiteral("b"),
                           QStringLiteral("/../../../etc/passwd"), QStringLiteral("/home/ann/a/../b"),
                           QStringLiteral("/home/ann/./b"), QStringLiteral("/home/missing/../ann/c")};
  for (const QString& docID : cases) {
    test::LogCapture log;
    EXPECT_FALSE(manager_->createNote(edit, docID, AttributedString(QStringLiteral("text")))) << docID.toStdString();
    EXPECT_FALSE(log.lines().empty());
  }
  EXPECT_EQ(storedCount(), 1);
  EXPECT_TRUE(posts_.isEmpty());
  EXPECT_EQ(manager_->finderNoteURLs(), badges);
  EXPECT_FALSE(QFileInfo::exists(URLProvider::quilletStorageURL().toLocalFile() + QStringLiteral("TextEdit/etc")));
  EXPECT_EQ(neighbour->rawText(), QStringLiteral("b's text"));
}

TEST_F(QuilletManagerNotesTest, ANoteWhoseFileCannotBeWrittenIsNotCreated) {
  QuilletManager::Collaborators c;
  c.sharedDefaults = &defaults_;
  c.distributedCenter = &distributed_;
  c.notificationCenter = &center_;
  c.applicationRegistry = &apps_.registry();
  RTFFileManager noWriter;
  c.fileManager = &noWriter;
  c.preferences = &preferences_;
  QuilletManager manager(c);
  const QString edit = QStringLiteral("com.apple.TextEdit");
  test::LogCapture log;
  EXPECT_FALSE(manager.createNote(edit, edit, AttributedString(QStringLiteral("text"))));
  EXPECT_TRUE(log.contains("cannot be written; nothing is created"));
  EXPECT_EQ(storedCount(), 0);
  EXPECT_TRUE(posts_.isEmpty()) << "no badge, no announcement";
  EXPECT_TRUE(manager.finderNoteURLs().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(URLProvider::quilletStorageURL().toLocalFile() + QStringLiteral("TextEdit")));
}

TEST_F(QuilletManagerNotesTest, ARecordTheStoreRefusesLeavesNothingBehind) {
  const QString edit = QStringLiteral("com.apple.TextEdit"), left = QStringLiteral("/home/ann/left.txt");
  // A file from earlier, without a record: not this call's to remove.
  test::FakeNoteFiles::put(notePath(edit, left), test::fakeRichText(QStringLiteral("older")));
  manager_->store()->setWriteFailureForTesting(QStringLiteral("disk full"));
  test::LogCapture log;
  EXPECT_FALSE(manager_->createNote(edit, edit, AttributedString(QStringLiteral("typed text"))));
  EXPECT_FALSE(manager_->createNote(edit, left, AttributedString(QStringLiteral("typed text"))));
  manager_->store()->clearWriteFailureForTesting();
  EXPECT_TRUE(log.contains("error creating note disk full"));
  EXPECT_TRUE(posts_.isEmpty()) << "no badge, no announcement";
  EXPECT_EQ(storedCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(notePath(edit, edit))) << "no file without a record";
  EXPECT_EQ(test::readFile(notePath(edit, left)), test::fakeRichText(QStringLiteral("older")));
  // The next creation starts afresh with its own text.
  EXPECT_EQ(manager_->createNote(edit, edit, AttributedString(QStringLiteral("again")))->rawText(), QStringLiteral("again"));
}

TEST_F(QuilletManagerNotesTest, CreateThenDeleteLeavesNoFileRecordOrBadge) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  const QString doc = document(QStringLiteral("plan.txt"));
  const QString appFolder = URLProvider::quilletStorageURL().toLocalFile() + QStringLiteral("TextEdit");
  const struct {
    QString docID;
    const char* deleted;
  } cases[] = {{edit, "AppNoteDeleted"}, {doc, "DocNoteDeleted"}};
  // The first note is gone before the second is created, so each is the application's last note
  // when it is deleted, and the folder has to vanish both times.
  for (const auto& k : cases) {
    const auto note = manager_->createNote(edit, k.docID, AttributedString(QStringLiteral("text")));
    ASSERT_TRUE(note);
    posts_.clear();
    notifications_.clear();
    // An observer of the deletion no longer finds the note.
    bool foundDuringPost = true;
    // The flag starts out true, so a post that never arrives fails the check too. Its address
    // doubles as the observer's identity, which lets this observer alone be removed before the
    // captured locals go out of scope.
    center_.addObserver(QLatin1String(k.deleted), &foundDuringPost,
                        [&](const Notification&) { foundDuringPost = manager_->hasNoteFor(edit, k.docID); });
    EXPECT_TRUE(manager_->deleteNote(note));
    center_.removeObserver(&foundDuringPost);

    EXPECT_EQ(posts_, (QStringList{"QuilletChangedNote", "BadgesChanged", "QuilletDeleted", QLatin1String(k.deleted)}));
    // The last two notifications are the general and the specific deletion. They carry the pair of
    // ids instead of the note, because the note object is invalidated by the deletion.
    // BadgesChanged comes before them, so with three entries the loop covers indexes 1 and 2.
    for (size_t i = notifications_.size() - 2; i < notifications_.size(); ++i)
      EXPECT_EQ(*notifications_[i].objectAs<NoteContext>(), (NoteContext{edit, k.docID}));
    EXPECT_FALSE(foundDuringPost);
    EXPECT_TRUE(note->isInvalidated());
    EXPECT_FALSE(QFileInfo::exists(notePath(edit, k.docID)));
    EXPECT_EQ(storedCount(), 0);
    EXPECT_TRUE(manager_->finderNoteURLs().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(appFolder)) << "the last note of the application took its folder";
  }
  // What the badge extension reads is the empty list too.
  const auto domain = UserDefaults::persistentDomain(QStringLiteral("group.com.quilletapp"), config_.path());
  ASSERT_TRUE(domain);
  // After the last removal the key still exists and holds an archive with no entries, unlike on a
  // first start, when there is no file.
  EXPECT_EQ(KeyedURLArchive::decode(domain->value(QStringLiteral("Finder Notes URLs")).toByteArray().toStdString()),
            std::vector<std::string>{});
}

TEST_F(QuilletManagerNotesTest, DeletingOneOfSeveralNotesKeepsTheFolder) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  manager_->createNote(edit, edit, AttributedString(QStringLiteral("app")));
  const auto doc = manager_->createNote(edit, QStringLiteral("/home/ann/a.txt"), AttributedString(QStringLiteral("doc")));
  EXPECT_TRUE(manager_->deleteNote(doc));
  // The application note's file still needs the folder, so only the document note's own file may
  // go.
  EXPECT_TRUE(QFileInfo::exists(notePath(edit, edit)));
  EXPECT_FALSE(manager_->deleteNote(doc)) << "a deleted note is not deleted twice";
}

// Saves that a crash or kill interrupted left temporaries beside the note: they go with it, however
// fresh, and no longer keep its emptied folders in place.
TEST_F(QuilletManagerNotesTest, DeletingANoteTakesWhatInterruptedSavesLeftOfIt) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  const QString docID = QStringLiteral("/home/ann/plan.txt");
  const auto note = manager_->createNote(edit, docID, AttributedString(QStringLiteral("text")));
  ASSERT_TRUE(note);
  const QString path = notePath(edit, docID);
  const QString folder = QFileInfo(path).absolutePath();
  // A leftover is a hidden sibling named after the note: a dot, the file name, ".tmp-" and a
  // suffix. One is made as a plain file and the other as a folder with TXT.rtf inside, so deletion
  // has to cope with both forms.
  const QString temporary = folder + QStringLiteral("/.") + QFileInfo(path).fileName() + QStringLiteral(".tmp-");
  test::writeFile(temporary + QStringLiteral("1abc"), "old text");
  test::writeFile(temporary + QStringLiteral("2abc/TXT.rtf"), "older text");
  EXPECT_TRUE(manager_->deleteNote(note));
  // The folders go only once they are empty, so a single leftover missed would keep both this one
  // and TextEdit in place.
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_FALSE(QFileInfo::exists(URLProvider::quilletStorageURL().toLocalFile() + QStringLiteral("TextEdit")));
}

TEST_F(QuilletManagerNotesTest, ADeletionTheStoreRefusesKeepsTheNoteWhole) {
  const QString edit = QStringLiteral("com.apple.TextEdit");
  const auto note = manager_->createNote(edit, edit, AttributedString(QStringLiteral("keep me")));
  // Drops the posts of the creation, so the empty list expected below speaks for the failed
  // deletion alone.
  posts_.clear();
  manager_->store()->setWriteFailureForTesting(QStringLiteral("disk full"));
  test::LogCapture log;
  EXPECT_FALSE(manager_->deleteNote(note));
  manager_->store()->clearWriteFailureForTesting();
  EXPECT_TRUE(log.contains("disk full"));
  // The record, the text and the badge must all outlast a refused deletion. Giving up the badge or
  // posting before the store has agreed would leave observers believing that the note is gone.
  EXPECT_TRUE(note->isStored());
  EXPECT_EQ(note->rawText(), QStringLiteral("keep me"));
  EXPECT_EQ(manager_->finderNoteURLs().size(), 1);
  EXPECT_TRUE(posts_.isEmpty());
}

TEST_F(QuilletManagerNotesTest, DebugModeLogsTheRemoval) {
  preferences_.setDebugMode(true);
  const QString edit = QStringLiteral("com.apple.TextEdit");
  const auto note = manager_->createNote(edit, edit, AttributedString(QStringLiteral("x")));
  // Taking the file away behind the manager's back makes its own removal of the file fail, which
  // is the case that debug mode logs.
  QFile::remove(notePath(edit, edit));
  test::LogCapture log;
  manager_->deleteNote(note);
  EXPECT_TRUE(log.contains("Failed to remove note <Quillet appBundleID: com.apple.TextEdit"));
}

TEST_F(QuilletManagerNotesTest, AMovedDatabaseReplacesTheStore) {
  QTemporaryDir other;
  const QString path = other.filePath(QStringLiteral("moved.sqlite"));
  store(QStringLiteral("org.example.A"), QStringLiteral("org.example.A"));
  // The payload's type matters: a string is ignored and the current store keeps its one record,
  // while the QUrl posted next is acted on.
  center_.post(QStringLiteral("DatabaseMoved"), QStringLiteral("not a URL"));
  EXPECT_EQ(storedCount(), 1);
  center_.post(QStringLiteral("DatabaseMoved"), QUrl::fromLocalFile(path));
  // The store is asked for anew here, since the move replaces the one that earlier calls returned.
  // The new path has had no records added, so the note of org.example.A no longer shows up.
  EXPECT_EQ(manager_->store()->path(), path);
  EXPECT_TRUE(manager_->quillets().empty());
}

}  // namespace
}  // namespace quillet
