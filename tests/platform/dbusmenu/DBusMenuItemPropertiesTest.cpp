/*
 * Checks how a single QAction is turned into the property map sent to menu clients, without any
 * bus. The tables change a fresh action or label in one way and compare the whole result, so an
 * extra property fails as surely as a missing one. The rest covers icons, default values and the
 * filter that keeps only the requested names.
 */
#include "platform/dbusmenu/DBusMenuItemProperties.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(DBusMenuItemPropertiesTest, AnEntryListsWhatDiffersFromTheDefaults) {
  QMenu submenu;
  QActionGroup exclusive(nullptr);
  QActionGroup loose(nullptr);
  // An action group is exclusive unless told otherwise. Only the exclusive one turns a checkable
  // entry into a radio item; in this group it stays a checkmark.
  loose.setExclusive(false);
  const struct {
    const char* what;
    std::function<void(QAction&)> setUp;
    QVariantMap expected;
  } cases[] = {
      {"plain", [](QAction&) {}, {{"label", "Item"}}},
      {"no text", [](QAction& a) { a.setText({}); }, {}},
      {"disabled", [](QAction& a) { a.setEnabled(false); }, {{"label", "Item"}, {"enabled", false}}},
      // Qt disables what it hides, and the other side is told so.
      {"hidden", [](QAction& a) { a.setVisible(false); }, {{"label", "Item"}, {"visible", false}, {"enabled", false}}},
      {"checkable, off", [](QAction& a) { a.setCheckable(true); },
       {{"label", "Item"}, {"toggle-type", "checkmark"}, {"toggle-state", 0}}},
      {"checkable, on",
       [](QAction& a) {
         a.setCheckable(true);
         a.setChecked(true);
       },
       {{"label", "Item"}, {"toggle-type", "checkmark"}, {"toggle-state", 1}}},
      {"in an exclusive group",
       [&](QAction& a) {
         a.setCheckable(true);
         a.setActionGroup(&exclusive);
       },
       {{"label", "Item"}, {"toggle-type", "radio"}, {"toggle-state", 0}}},
      {"in a loose group",
       [&](QAction& a) {
         a.setCheckable(true);
         a.setActionGroup(&loose);
       },
       {{"label", "Item"}, {"toggle-type", "checkmark"}, {"toggle-state", 0}}},
      {"holding a submenu", [&](QAction& a) { a.setMenu(&submenu); },
       {{"label", "Item"}, {"children-display", "submenu"}}},
      {"separator", [](QAction& a) { a.setSeparator(true); }, {{"type", "separator"}}},
      {"hidden separator",
       [](QAction& a) {
         // A separator reports no label, and although hiding it disables it as well, no "enabled"
         // entry is expected, unlike for an ordinary hidden item.
         a.setSeparator(true);
         a.setVisible(false);
       },
       {{"type", "separator"}, {"visible", false}}},
      {"disabled and hidden",
       [](QAction& a) {
         a.setEnabled(false);
         a.setVisible(false);
       },
       {{"label", "Item"}, {"enabled", false}, {"visible", false}}},
  };
  for (const auto& c : cases) {
    // A new action for each row keeps settings from leaking into the next. It is destroyed before
    // the groups and the submenu, which are declared outside the loop.
    QAction action(QStringLiteral("Item"));
    c.setUp(action);
    EXPECT_EQ(DBusMenuItemProperties::of(action), c.expected) << c.what;
  }
}

TEST(DBusMenuItemPropertiesTest, AnImageTravelsAsPNG) {
  QPixmap swatch(24, 12);
  swatch.fill(Qt::yellow);
  QAction action(QIcon(swatch), QStringLiteral("Yellow"));
  const QVariantMap p = DBusMenuItemProperties::of(action);
  ASSERT_TRUE(p.contains("icon-data"));
  const QByteArray png = p.value("icon-data").toByteArray();
  EXPECT_TRUE(png.startsWith("\x89PNG")) << png.left(8).toHex().toStdString();
  QPixmap back;
  ASSERT_TRUE(back.loadFromData(png, "PNG"));
  // Decoding the bytes and comparing sizes shows that the whole image survived, not just its
  // signature.
  EXPECT_EQ(back.size(), QSize(24, 12));
}

TEST(DBusMenuItemPropertiesTest, AccessKeysAndUnderscoresAreTranslated) {
  const struct {
    const char* qt;
    const char* dbusmenu;
  } cases[] = {
      {"Preferences", "Preferences"},  {"&Open", "_Open"},         {"Save &As", "Save _As"},
      {"Fish && Chips", "Fish & Chips"}, {"my_app Notes Color", "my__app Notes Color"},
      {"Trailing&", "Trailing"},       {"&&&Both", "&_Both"},       {"", ""},
  };
  // Qt marks the access key with an ampersand, the menu protocol with an underscore, and each
  // doubles its mark to show it literally. So "&&&Both" is a literal ampersand followed by a
  // marked B, giving "&_Both", while a lone ampersand at the end marks nothing and is dropped.
  for (const auto& c : cases) {
    EXPECT_EQ(DBusMenuItemProperties::label(QString::fromUtf8(c.qt)), QString::fromUtf8(c.dbusmenu)) << c.qt;
  }
}

TEST(DBusMenuItemPropertiesTest, DefaultsAndFilters) {
  EXPECT_EQ(DBusMenuItemProperties::defaultFor("enabled"), QVariant(true));
  EXPECT_EQ(DBusMenuItemProperties::defaultFor("visible"), QVariant(true));
  EXPECT_EQ(DBusMenuItemProperties::defaultFor("type"), QVariant(QStringLiteral("standard")));
  EXPECT_EQ(DBusMenuItemProperties::defaultFor("toggle-state"), QVariant(-1));
  // An unknown name gives an invalid QVariant, which sets it apart from a property that has a
  // default.
  EXPECT_FALSE(DBusMenuItemProperties::defaultFor("no-such-property").isValid());
  EXPECT_EQ(DBusMenuItemProperties::ofRoot(), (QVariantMap{{"children-display", "submenu"}}));

  const QVariantMap all{{"label", "A"}, {"enabled", false}, {"visible", false}};
  // An empty list of names means no filter, so everything is kept.
  EXPECT_EQ(DBusMenuItemProperties::only(all, {}), all);
  // A requested property that the map lacks is left out, not filled in with its default of -1.
  EXPECT_EQ(DBusMenuItemProperties::only(all, {"label", "toggle-state"}), (QVariantMap{{"label", "A"}}));
}

}  // namespace
}  // namespace quillet
