#include "platform/dbusmenu/DBusMenuExporter.h"

#include <QAction>
#include <QDBusConnection>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "support/DBusMenuClient.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using test::DBusMenuClient;

bool haveSessionBus() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

// The signal carries two lists: argument 0 holds changed properties with their new values, and
// argument 1, read by removedIn, holds only the names of properties that went back to their
// defaults.
QList<DBusMenuItem> updatedIn(const QDBusMessage& signal) {
  return qdbus_cast<QList<DBusMenuItem>>(signal.arguments().at(0));
}
QList<DBusMenuItemKeys> removedIn(const QDBusMessage& signal) {
  return qdbus_cast<QList<DBusMenuItemKeys>>(signal.arguments().at(1));
}

// A menu with one entry of each kind, exported on the session bus and read from a second connection.
class DBusMenuExporterBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the bodies can use exporter and
    // client without checking them for null.
    if (!haveSessionBus()) GTEST_SKIP() << "needs a session bus (the test runner starts one)";
    open = menu.addAction(QStringLiteral("&Open"));
    menu.addSeparator();
    wrap = menu.addAction(QStringLiteral("Wrap"));
    wrap->setCheckable(true);
    wrap->setChecked(true);
    gone = menu.addAction(QStringLiteral("Gone"));
    gone->setEnabled(false);
    secret = menu.addAction(QStringLiteral("Secret"));
    secret->setVisible(false);
    more.setTitle(QStringLiteral("More"));
    first = more.addAction(QStringLiteral("First"));
    more.addAction(QStringLiteral("Second"));
    menu.addMenu(&more);
    // The submenu's own action is in this list too, so a click that wrongly triggered it would be
    // recorded. Entries inside the submenu are not in the list, which is why first is connected
    // separately.
    for (QAction* a : menu.actions()) QObject::connect(a, &QAction::triggered, [this, a] { triggered << a->text(); });
    QObject::connect(first, &QAction::triggered, [this] { triggered << first->text(); });

    exporter = std::make_unique<DBusMenuExporter>(menu, QStringLiteral("/test/Menu"));
    ASSERT_TRUE(exporter->exportMenu());
    client = std::make_unique<DBusMenuClient>(QDBusConnection::sessionBus().baseService(), exporter->objectPath());
  }
  // Looks an entry up by its exported label, so "&Open" is found as "_Open", and reaches into
  // submenus as well. Gives -1 when the layout cannot be read or has no such entry. Each call
  // reads the whole layout again over the bus.
  int idOf(const QString& label) {
    auto root = client->layout();
    const DBusMenuLayoutItem* item = root ? DBusMenuClient::find(*root, label) : nullptr;
    return item ? item->id : -1;
  }

  // Members are destroyed in reverse order, so the client and the exporter go before the menus
  // they work on. Keep the two menus declared above them.
  QMenu menu;
  QMenu more;
  QAction* open = nullptr;
  QAction* wrap = nullptr;
  QAction* gone = nullptr;
  QAction* secret = nullptr;
  QAction* first = nullptr;
  QStringList triggered;
  std::unique_ptr<DBusMenuExporter> exporter;
  std::unique_ptr<DBusMenuClient> client;
};

TEST_F(DBusMenuExporterBusTest, TheLayoutShowsEveryEntryWithItsStateToTheDepthAsked) {
  uint revision = 0;
  auto root = client->layout(0, -1, {}, &revision);
  ASSERT_TRUE(root);
  // Revision 0 is ruled out, so a variable left at its initial value cannot pass for a reported
  // revision.
  EXPECT_GT(revision, 0u);
  EXPECT_EQ(root->id, 0);
  EXPECT_EQ(root->properties, (QVariantMap{{"children-display", "submenu"}}));
  EXPECT_EQ(DBusMenuClient::labels(*root), QStringList({"_Open", "-", "Wrap", "Gone", "Secret (hidden)", "More"}));
  ASSERT_EQ(root->children.size(), 6);
  // Wrap is enabled and visible, but neither property appears: the layout carries only what
  // differs from the defaults.
  EXPECT_EQ(root->children[2].properties,
            (QVariantMap{{"label", "Wrap"}, {"toggle-type", "checkmark"}, {"toggle-state", 1}}));
  EXPECT_EQ(root->children[3].properties.value("enabled"), QVariant(false));
  const DBusMenuLayoutItem& submenu = root->children[5];
  EXPECT_EQ(submenu.properties.value("children-display"), QVariant("submenu"));
  EXPECT_EQ(DBusMenuClient::labels(submenu), QStringList({"First", "Second"}));
  QSet<int> ids;
  for (const auto& child : root->children) ids << child.id;
  EXPECT_EQ(ids.size(), 6) << "every entry has an id of its own";

  // The same ids on every reading; depth 0 is the item alone, depth 1 its children without theirs.
  auto again = client->layout();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->children[5].id, submenu.id);
  auto shallow = client->layout(0, 1);
  ASSERT_TRUE(shallow);
  EXPECT_EQ(shallow->children.size(), 6);
  EXPECT_TRUE(shallow->children[5].children.isEmpty());
  auto alone = client->layout(submenu.id, 0);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->id, submenu.id);
  EXPECT_TRUE(alone->children.isEmpty());
  auto fromSubmenu = client->layout(submenu.id, -1);
  ASSERT_TRUE(fromSubmenu);
  EXPECT_EQ(DBusMenuClient::labels(*fromSubmenu), QStringList({"First", "Second"}));

  // Only the properties asked for.
  auto labelsOnly = client->layout(0, -1, {"label"});
  ASSERT_TRUE(labelsOnly);
  EXPECT_EQ(labelsOnly->children[2].properties, (QVariantMap{{"label", "Wrap"}}));
  // The separator has no label, so a filter for labels leaves it with an empty map; the entry
  // itself stays in the layout.
  EXPECT_TRUE(labelsOnly->children[1].properties.isEmpty());

  // An unknown parent id has to come back as a D-Bus error, not as an empty layout, which a client
  // could take for an empty menu.
  const QDBusMessage unknown = client->call("GetLayout", {4242, -1, QStringList()});
  EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(unknown.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
}

TEST_F(DBusMenuExporterBusTest, PropertiesAreReadOneByOneOrInGroups) {
  const int wrapId = idOf("Wrap"), goneId = idOf("Gone");
  const QDBusMessage group = client->call("GetGroupProperties", {QVariant::fromValue(QList<int>{wrapId, goneId, 4242}),
                                                                 QStringList{"label", "enabled"}});
  ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
  const auto items = qdbus_cast<QList<DBusMenuItem>>(group.arguments().at(0));
  // The items come back in the order asked for, with 4242 dropped, so index 0 is Wrap and index 1
  // is Gone.
  ASSERT_EQ(items.size(), 2) << "an unknown id is left out";
  EXPECT_EQ(items[0].id, wrapId);
  // "enabled" was asked for too, but Wrap has the default value, so the group answer leaves it
  // out. GetProperty, asked for the same property below, answers with the default instead.
  EXPECT_EQ(items[0].properties, (QVariantMap{{"label", "Wrap"}}));
  EXPECT_EQ(items[1].properties, (QVariantMap{{"label", "Gone"}, {"enabled", false}}));

  EXPECT_EQ(client->property(wrapId, "toggle-state"), QVariant(1));
  EXPECT_EQ(client->property(wrapId, "enabled"), QVariant(true)) << "an absent property has its default";
  EXPECT_EQ(client->property(0, "children-display"), QVariant("submenu"));
  EXPECT_EQ(client->call("GetProperty", {wrapId, "no-such-property"}).type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(client->call("GetProperty", {4242, "label"}).type(), QDBusMessage::ErrorMessage);

  const QDBusMessage all =
      client->call("GetAll", {QString::fromLatin1(DBusMenuExporter::kInterface)}, "org.freedesktop.DBus.Properties");
  ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
  const QVariantMap interfaceProperties = qdbus_cast<QVariantMap>(all.arguments().at(0));
  EXPECT_EQ(interfaceProperties.value("Version"), QVariant(3u));
  EXPECT_EQ(interfaceProperties.value("TextDirection"), QVariant("ltr"));
  EXPECT_EQ(interfaceProperties.value("Status"), QVariant("normal"));
  EXPECT_TRUE(interfaceProperties.contains("IconThemePath"));
}

TEST_F(DBusMenuExporterBusTest, AClickTriggersAnEntryThatCanBeChosen) {
  EXPECT_TRUE(client->click(idOf("_Open")));
  // The click's reply does not have to mean that the action has already run, so the test keeps the
  // event loop going until the trigger arrives.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !triggered.isEmpty(); }, 5000));
  // The recorded text is the action's own, with Qt's ampersand, while the click looked the entry
  // up by its exported label.
  EXPECT_EQ(triggered, QStringList{"&Open"});
  EXPECT_TRUE(client->click(idOf("First")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return triggered.size() == 2; }, 5000));

  // A disabled or hidden entry, a separator and a submenu do nothing; an unknown id is an error.
  triggered.clear();
  auto root = client->layout();
  ASSERT_TRUE(root);
  // The indexes follow the order in SetUp: 1 is the separator, 3 the disabled Gone, 4 the hidden
  // Secret and 5 the submenu More. The calls themselves succeed; only the trigger is missing.
  for (int index : {1, 3, 4, 5}) EXPECT_TRUE(client->click(root->children[index].id));
  EXPECT_FALSE(client->click(4242));
  // There is no event to wait for when nothing should happen, so this gives a late trigger time to
  // show up before the list is checked.
  QTest::qWait(50);
  EXPECT_TRUE(triggered.isEmpty()) << triggered.join(", ").toStdString();

  // A group of events: the unknown ids come back, the others are served.
  DBusMenuEvent click{idOf("Wrap"), QStringLiteral("clicked"), QDBusVariant(QVariant(0)), 0};
  DBusMenuEvent stray{4242, QStringLiteral("clicked"), QDBusVariant(QVariant(0)), 0};
  const QDBusMessage group = client->call("EventGroup", {QVariant::fromValue(QList<DBusMenuEvent>{click, stray})});
  ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
  EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().at(0)), QList<int>{4242});
  EXPECT_TRUE(QTest::qWaitFor([&] { return triggered == QStringList{"Wrap"}; }, 5000));
  // SetUp left Wrap checked, so one click turns it off.
  EXPECT_FALSE(wrap->isChecked()) << "a checkable entry toggles as a click in the menu would";
  // With no known id in the group the whole call fails, unlike the mixed group above, which
  // succeeds and lists the strays.
  EXPECT_EQ(client->call("EventGroup", {QVariant::fromValue(QList<DBusMenuEvent>{stray})}).type(),
            QDBusMessage::ErrorMessage);
}

TEST_F(DBusMenuExporterBusTest, ChangesAreToldOnceWithWhatChangedAndWhatWentBackToItsDefault) {
  // Subscribing has to come before the first change, or its signal could pass unheard.
  ASSERT_TRUE(client->subscribe(DBusMenuExporter::kInterface, "ItemsPropertiesUpdated", exporter->objectPath()));
  ASSERT_TRUE(client->subscribe(DBusMenuExporter::kInterface, "LayoutUpdated", exporter->objectPath()));
  const int openId = idOf("_Open"), moreId = idOf("More");
  uint revision = 0;
  ASSERT_TRUE(client->layout(0, -1, {}, &revision));

  open->setText(QStringLiteral("Open Again"));
  open->setEnabled(false);
  ASSERT_TRUE(client->waitFor("ItemsPropertiesUpdated"));
  // The first signal has arrived by now; the extra wait would let a second one in, so that the
  // count below can catch it.
  QTest::qWait(50);
  ASSERT_EQ(client->heard("ItemsPropertiesUpdated").size(), 1) << "two changes in one go, one signal";
  auto updated = updatedIn(client->heard("ItemsPropertiesUpdated").at(0));
  ASSERT_EQ(updated.size(), 1);
  EXPECT_EQ(updated[0].id, openId);
  EXPECT_EQ(updated[0].properties, (QVariantMap{{"label", "Open Again"}, {"enabled", false}}));

  client->clearHeard();
  open->setEnabled(true);
  ASSERT_TRUE(client->waitFor("ItemsPropertiesUpdated"));
  const QDBusMessage back = client->heard("ItemsPropertiesUpdated").at(0);
  // Enabling the entry again restores a default, so the change is told by name in the removed list
  // and the updated list stays empty.
  EXPECT_TRUE(updatedIn(back).isEmpty());
  const auto removed = removedIn(back);
  ASSERT_EQ(removed.size(), 1);
  EXPECT_EQ(removed[0].id, openId);
  EXPECT_EQ(removed[0].names, QStringList{"enabled"});

  // Entries added to and taken from a submenu: its layout changed, with a later revision.
  client->clearHeard();
  QAction* third = more.addAction(QStringLiteral("Third"));
  ASSERT_TRUE(client->waitFor("LayoutUpdated"));
  const QDBusMessage layoutSignal = client->heard("LayoutUpdated").at(0);
  EXPECT_GT(layoutSignal.arguments().at(0).toUInt(), revision);
  // The signal names the parent whose children changed, here More, so a client can read just that
  // submenu again.
  EXPECT_EQ(layoutSignal.arguments().at(1).toInt(), moreId);
  auto submenu = client->layout(moreId);
  ASSERT_TRUE(submenu);
  EXPECT_EQ(DBusMenuClient::labels(*submenu), QStringList({"First", "Second", "Third"}));
  const int thirdId = submenu->children[2].id;

  client->clearHeard();
  // Deleting a QAction also takes it out of its menu, which is the change the exporter has to
  // notice.
  delete third;
  ASSERT_TRUE(client->waitFor("LayoutUpdated"));
  submenu = client->layout(moreId);
  ASSERT_TRUE(submenu);
  EXPECT_EQ(DBusMenuClient::labels(*submenu), QStringList({"First", "Second"}));
  EXPECT_EQ(client->call("GetProperty", {thirdId, "label"}).type(), QDBusMessage::ErrorMessage)
      << "a deleted entry's id names nothing";
  // No signal is awaited this time: a layout read straight after the change must already contain
  // the new entry.
  more.addAction(QStringLiteral("Fourth"));
  submenu = client->layout(moreId);
  ASSERT_TRUE(submenu);
  EXPECT_NE(submenu->children[2].id, thirdId) << "ids are never handed out twice";
}

// A client that kept the ids of an earlier run, or learnt one from a signal, may send events before
// it reads the layout.
TEST_F(DBusMenuExporterBusTest, EveryEntryHasItsIdFromTheExportOn) {
  const int openId = idOf("_Open"), firstId = idOf("First");
  client.reset();
  exporter = std::make_unique<DBusMenuExporter>(menu, QStringLiteral("/test/Menu"));  // the next run
  ASSERT_TRUE(exporter->exportMenu());
  client = std::make_unique<DBusMenuClient>(QDBusConnection::sessionBus().baseService(), exporter->objectPath());
  EXPECT_TRUE(client->click(openId));
  EXPECT_TRUE(client->click(firstId));
  EXPECT_TRUE(QTest::qWaitFor([&] { return triggered.size() == 2; }, 5000));
  EXPECT_EQ(triggered, QStringList({"&Open", "First"}));

  // An entry added later is known as soon as it is there, and keeps its id out of the menu and back.
  QAction* late = more.addAction(QStringLiteral("Late"));
  QObject::connect(late, &QAction::triggered, [this] { triggered << QStringLiteral("Late"); });
  const auto lateId = exporter->idOf(late);
  ASSERT_TRUE(lateId);
  EXPECT_TRUE(client->click(*lateId));
  EXPECT_TRUE(QTest::qWaitFor([&] { return triggered.size() == 3; }, 5000));
  more.removeAction(late);
  more.addAction(late);
  EXPECT_EQ(exporter->idOf(late), lateId);
  EXPECT_EQ(idOf("_Open"), openId);
  EXPECT_EQ(idOf("Late"), *lateId);
}

TEST_F(DBusMenuExporterBusTest, ASubmenuAboutToShowMayRebuildItself) {
  int rebuilds = 0;
  QObject::connect(&more, &QMenu::aboutToShow, [&] {
    ++rebuilds;
    // QMenu::actions() returns a list of its own, so deleting entries does not disturb the loop.
    // The fixture's first pointer dangles once this has run, so nothing later in this test may use
    // it.
    for (QAction* old : more.actions()) delete old;
    more.addAction(QStringLiteral("Fresh"));
  });
  const int moreId = idOf("More");
  const QDBusMessage shown = client->call("AboutToShow", {moreId});
  ASSERT_EQ(shown.type(), QDBusMessage::ReplyMessage) << shown.errorMessage().toStdString();
  EXPECT_TRUE(shown.arguments().at(0).toBool()) << "the layout changed: the client must read it again";
  EXPECT_EQ(rebuilds, 1);
  auto submenu = client->layout(moreId);
  ASSERT_TRUE(submenu);
  EXPECT_EQ(DBusMenuClient::labels(*submenu), QStringList{"Fresh"});

  const QDBusMessage plain = client->call("AboutToShow", {idOf("Wrap")});
  ASSERT_EQ(plain.type(), QDBusMessage::ReplyMessage);
  // Wrap has no submenu to prepare, so there is nothing to read again and the answer is false, not
  // an error.
  EXPECT_FALSE(plain.arguments().at(0).toBool());
  EXPECT_EQ(client->call("AboutToShow", {4242}).type(), QDBusMessage::ErrorMessage);

  const QDBusMessage group = client->call("AboutToShowGroup", {QVariant::fromValue(QList<int>{moreId, 4242})});
  ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
  // The first list names the submenus whose layout must be read again, the second the ids that
  // were not found. The handler replaces its entry on each call, so More needs another reading
  // even though its label stays "Fresh".
  EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().at(0)), QList<int>{moreId});
  EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().at(1)), QList<int>{4242});
  EXPECT_EQ(rebuilds, 2);

  // The "opened" event prepares the submenu too.
  ASSERT_EQ(client->call("Event", {moreId, "opened", QVariant::fromValue(QDBusVariant(QVariant(0))), 0u}).type(),
            QDBusMessage::ReplyMessage);
  EXPECT_EQ(rebuilds, 3);
}

QList<DBusMenuEvent> copiesOf(int id, const QString& eventId, qsizetype count) {
  return QList<DBusMenuEvent>(count, DBusMenuEvent{id, eventId, QDBusVariant(QVariant(0)), 0});
}

bool refusedAsTooLarge(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == "org.freedesktop.DBus.Error.LimitsExceeded";
}

TEST_F(DBusMenuExporterBusTest, AGroupOfPropertiesAnswersEachItemOnceAndIsRefusedPastItsBounds) {
  const int wrapId = idOf("Wrap");
  const auto copies = [](int id, qsizetype count) { return QVariant::fromValue(QList<int>(count, id)); };
  const QDBusMessage most = client->call("GetGroupProperties", {copies(wrapId, DBusMenuExporter::kMaxGroupSize),
                                                                QStringList{"label"}});
  ASSERT_EQ(most.type(), QDBusMessage::ReplyMessage) << most.errorMessage().toStdString();
  const auto items = qdbus_cast<QList<DBusMenuItem>>(most.arguments().at(0));
  ASSERT_EQ(items.size(), 1) << "an id asked for again and again is answered once";
  EXPECT_EQ(items[0].properties, (QVariantMap{{"label", "Wrap"}}));

  test::LogCapture log;
  EXPECT_TRUE(refusedAsTooLarge(client->call(
      "GetGroupProperties", {copies(wrapId, DBusMenuExporter::kMaxGroupSize + 1), QStringList{"label"}})));
  EXPECT_TRUE(log.contains("refused a menu request"));

  // A few ids whose answer would be too large: refused too, while a smaller answer for them goes out.
  QAction* huge = menu.addAction(QString(DBusMenuExporter::kMaxReplyBytes + 1, u'x'));
  ASSERT_TRUE(client->layout(0, -1, {"type"}));
  const QVariant hugeId = QVariant::fromValue(QList<int>{*exporter->idOf(huge)});
  EXPECT_TRUE(refusedAsTooLarge(client->call("GetGroupProperties", {hugeId, QStringList()})));
  EXPECT_TRUE(refusedAsTooLarge(client->call("GetGroupProperties", {QVariant::fromValue(QList<int>()), QStringList()})))
      << "every item at once";
  const QDBusMessage small = client->call("GetGroupProperties", {hugeId, QStringList{"enabled"}});
  EXPECT_EQ(small.type(), QDBusMessage::ReplyMessage) << small.errorMessage().toStdString();
  EXPECT_EQ(client->property(wrapId, "label"), QVariant("Wrap")) << "still on the bus and answering";
}

TEST_F(DBusMenuExporterBusTest, GroupsOfEventsServeEachOnceAndAreRefusedPastTheirBound) {
  int prepared = 0;
  QObject::connect(&more, &QMenu::aboutToShow, [&] { ++prepared; });
  const int openId = idOf("_Open"), moreId = idOf("More");
  const qsizetype most = DBusMenuExporter::kMaxGroupSize;

  const QDBusMessage clicks = client->call("EventGroup", {QVariant::fromValue(copiesOf(openId, "clicked", most))});
  ASSERT_EQ(clicks.type(), QDBusMessage::ReplyMessage) << clicks.errorMessage().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !triggered.isEmpty(); }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(triggered, QStringList{"&Open"}) << "one run however many clicks came before it";
  EXPECT_TRUE(client->click(openId));
  EXPECT_TRUE(QTest::qWaitFor([&] { return triggered.size() == 2; }, 5000)) << "a later click runs it again";

  const QDBusMessage opened = client->call("EventGroup", {QVariant::fromValue(copiesOf(moreId, "opened", most))});
  ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
  EXPECT_EQ(prepared, 1);
  const QDBusMessage shown = client->call("AboutToShowGroup", {QVariant::fromValue(QList<int>(most, moreId))});
  ASSERT_EQ(shown.type(), QDBusMessage::ReplyMessage) << shown.errorMessage().toStdString();
  EXPECT_EQ(prepared, 2);
  EXPECT_TRUE(qdbus_cast<QList<int>>(shown.arguments().at(1)).isEmpty());

  triggered.clear();
  EXPECT_TRUE(refusedAsTooLarge(client->call("EventGroup", {QVariant::fromValue(copiesOf(openId, "clicked", most + 1))})));
  EXPECT_TRUE(refusedAsTooLarge(client->call("AboutToShowGroup", {QVariant::fromValue(QList<int>(most + 1, moreId))})));
  QTest::qWait(50);
  EXPECT_TRUE(triggered.isEmpty()) << "a refused group serves none of its events";
  EXPECT_EQ(prepared, 2);
}

TEST_F(DBusMenuExporterBusTest, AnEventCountsOnlyOnAnEntryTheUserCouldReach) {
  int prepared = 0;
  QObject::connect(&more, &QMenu::aboutToShow, [&] { ++prepared; });
  const int firstId = idOf("First"), moreId = idOf("More");
  QAction* opener = more.menuAction();
  const struct {
    const char* why;
    std::function<void()> make, undo;
  } unreachable[] = {
      {"its submenu is disabled", [&] { opener->setEnabled(false); }, [&] { opener->setEnabled(true); }},
      {"its submenu is hidden", [&] { opener->setVisible(false); }, [&] { opener->setVisible(true); }},
      {"it was taken out of its menu", [&] { more.removeAction(first); }, [&] { more.insertAction(nullptr, first); }},
  };
  for (const auto& row : unreachable) {
    SCOPED_TRACE(row.why);
    row.make();
    EXPECT_TRUE(client->click(firstId));
    const QDBusMessage group = client->call("EventGroup", {QVariant::fromValue(copiesOf(firstId, "clicked", 1))});
    EXPECT_EQ(group.type(), QDBusMessage::ReplyMessage) << "a known item, not an error";
    QTest::qWait(50);
    EXPECT_TRUE(triggered.isEmpty()) << triggered.join(", ").toStdString();
    row.undo();
  }
  opener->setEnabled(false);
  EXPECT_EQ(client->call("Event", {moreId, "opened", QVariant::fromValue(QDBusVariant(QVariant(0))), 0u}).type(),
            QDBusMessage::ReplyMessage);
  EXPECT_EQ(prepared, 0) << "a disabled submenu is not opened";
  opener->setEnabled(true);

  EXPECT_TRUE(client->click(firstId));
  EXPECT_TRUE(QTest::qWaitFor([&] { return triggered == QStringList{"First"}; }, 5000)) << "reachable again";
}

TEST(DBusMenuExporterTest, WithoutABusLogsAndStillAnswersInProcess) {
  QMenu menu;
  menu.addAction(QStringLiteral("Only"));
  // The connection is passed in explicitly and points at a socket path that does not exist, so
  // this test takes the failure path even when a session bus is running.
  DBusMenuExporter exporter(
      menu, QStringLiteral("/test/Menu"),
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/quillet-bus"), QStringLiteral("nobus")));
  test::LogCapture log;
  EXPECT_FALSE(exporter.exportMenu());
  EXPECT_FALSE(exporter.isExported());
  EXPECT_TRUE(log.contains("no D-Bus session bus"));
  // A failed export leaves the in-process side working: the layout is built from the menu itself,
  // and an unknown id gives an empty result where a bus client would get an error.
  auto root = exporter.layout(0, -1, {});
  ASSERT_TRUE(root);
  ASSERT_EQ(root->children.size(), 1);
  EXPECT_EQ(root->children[0].properties.value("label"), QVariant("Only"));
  EXPECT_FALSE(exporter.layout(99, -1, {}));
}

}  // namespace
}  // namespace quillet
