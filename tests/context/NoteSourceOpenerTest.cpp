/*
 * Checks what opening the source of a note asks of the workspace. A note whose document id is its
 * application id launches that application; a different id is opened if it is a web address with a
 * host or an existing local file or folder, and is otherwise refused with a line in the log.
 * OpenerHarness makes a fake workspace the shared one and creates the files, and openSourceOf()
 * builds a note and hands it to the opener.
 */
#include "context/NoteSourceOpener.h"

#include <QDir>
#include <gtest/gtest.h>

#include "platform/fake/FakeWorkspace.h"
#include "platform/foundation/Shared.h"
#include "store/Quillet.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// The note lives for this one call and has just the two ids set, so the outcome can depend on
// nothing else in it.
void openSourceOf(const QString& bundleID, const QString& docID) {
  Quillet q;
  q.setAppBundleID(bundleID);
  q.setDocID(docID);
  NoteSourceOpener::openSourceOf(q);
}

struct OpenerHarness {
  FakeWorkspace workspace;
  // The opener receives a note and no workspace, so the fake has to be installed as the shared
  // one. It is declared after the fake, and so is removed before the fake is destroyed.
  ScopedShared<Workspace> shared{workspace};
  QString folder = test::dataDir() + QStringLiteral("/sources");
  OpenerHarness() {
    // mkpath also makes the parent folder, which the files below need.
    QDir().mkpath(folder + QStringLiteral("/Reports"));
    test::writeFile(folder + QStringLiteral("/report.txt"), "text");
    test::writeFile(folder + QStringLiteral("/C#.txt"), "text");
    test::writeFile(folder + QStringLiteral("/a b.txt"), "text");
  }
};

TEST(NoteSourceOpenerTest, ApplicationNotesLaunchTheirApplication) {
  OpenerHarness h;
  openSourceOf("org.gnome.gedit", "org.gnome.gedit");
  // The two ids are the same text in different Unicode forms, U+00E9 against "e" with U+0301. They
  // must count as equal, and the launch uses the form of the application id.
  openSourceOf(QString::fromUtf8("caf\u00e9.app"), QString::fromUtf8("cafe\u0301.app"));
  // Not installed: the workspace refuses, and that is the end of it.
  openSourceOf("org.example.Missing", "org.example.Missing");
  // The list holds what was asked for, so the application that is not installed appears in it as
  // well.
  EXPECT_EQ(h.workspace.launched,
            (QStringList{"org.gnome.gedit", QString::fromUtf8("caf\u00e9.app"), "org.example.Missing"}));
  EXPECT_TRUE(h.workspace.opened.isEmpty());
}

TEST(NoteSourceOpenerTest, DocumentIdsOpenOnlyAsWebPagesOrFilesThatExist) {
  OpenerHarness h;
  const QString dir = h.folder;
  // QUrl writes "#" in a file name as %23 but shows a space as it is, which explains the expected
  // "/C%23.txt" and "/a b.txt".
  const QString dirURL = QUrl::fromLocalFile(dir).toString();
  struct Case {
    QString docID;
    QString opened;        // empty: nothing is opened
    const char* logLine;   // a fragment of the error line, when one is expected
  };
  const std::vector<Case> cases = {
      {dir + "/report.txt", dirURL + "/report.txt", nullptr},
      {dir + "/C#.txt", dirURL + "/C%23.txt", nullptr},  // "#" is part of the name, not a fragment
      {dir + "/Reports", dirURL + "/Reports/", nullptr},
      {"https://example.com/page?q=1#top", "https://example.com/page?q=1#top", nullptr},
      {"http://example.com", "http://example.com", nullptr},
      {"HTTPS://example.com/", "https://example.com/", nullptr},
      {"file://" + dir + "/a%20b.txt", dirURL + "/a b.txt", nullptr},  // the escape decoded into the name
      {"file://localhost" + dir + "/report.txt", dirURL + "/report.txt", nullptr},
      {dir + "/moved.txt", {}, "no file at"},
      {"file://" + dir + "/moved.txt", {}, "no file at"},
      {"file://fileserver/share/report.txt", {}, "another computer"},
      {"https:///no-host", {}, "without a host"},
      {"Macintosh HD:Users:ann:report.txt", {}, "neither"},
      {"Users:ann:report.txt", {}, "neither"},
      {"report.txt", {}, "neither"},
      {"~/report.txt", {}, "neither"},
      {"mailto:ann@example.org", {}, "neither"},
      {"javascript:alert(1)", {}, "neither"},
      {"smb://fileserver/share/report.txt", {}, "neither"},
      {"https://exa mple.com/", {}, "neither"},
      {dir + QChar(0) + "/report.txt", {}, "not a file path"},
  };
  for (const Case& c : cases) {
    // All cases share one workspace, so the list is emptied before each.
    h.workspace.opened.clear();
    test::LogCapture log;
    openSourceOf("org.gnome.gedit", c.docID);
    // A refused id must leave the list empty; a list with one empty address in it would fail.
    EXPECT_EQ(h.workspace.opened, c.opened.isEmpty() ? QStringList{} : QStringList{c.opened}) << c.docID.toStdString();
    if (c.logLine) {
      EXPECT_TRUE(log.contains(c.logLine)) << c.docID.toStdString();
    }
    // None of these ids equals the application id, so a refused document must not fall back to
    // launching the application.
    EXPECT_TRUE(h.workspace.launched.isEmpty()) << c.docID.toStdString();
  }
}

TEST(NoteSourceOpenerTest, AWorkspaceFailureIsLogged) {
  OpenerHarness h;
  h.workspace.openSucceeds = false;
  test::LogCapture log;
  openSourceOf("org.gnome.gedit", "https://example.com/");
  // The fake notes the address even though it reports failure, which shows that the attempt was
  // made.
  EXPECT_EQ(h.workspace.opened, QStringList{"https://example.com/"});
  EXPECT_TRUE(log.contains("did not open https://example.com/"));
}

TEST(NoteSourceOpenerTest, ANoteWithoutDocumentIdOpensNothing) {
  OpenerHarness h;
  test::LogCapture log;
  // An empty id differs from the application id, yet it must not be taken for a document either.
  openSourceOf("org.gnome.gedit", "");
  EXPECT_TRUE(h.workspace.opened.isEmpty() && h.workspace.launched.isEmpty());
}

}  // namespace
}  // namespace quillet
