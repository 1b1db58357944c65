#include "shell/GeneralPreferencesViewController.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListView>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "notewindow/QLTheme.h"
#include "notewindow/TextDocumentBridge.h"
#include "platform/hotkeys/ShortcutRecorderView.h"
#include "shell/PreferencesServices.h"
#include "store/PreferencesManager.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

using Pane = GeneralPreferencesViewController;
using Keys = PreferencesManager::DefaultsKeys;

// The pane over preferences of its own, whose shortcuts a fake grabber holds. `stored` is written
// to the defaults before the preferences read them.
struct PaneHarness : test::PreferencesServices {
  // Held by pointers because they can be built only after the constructor has filled the defaults.
  // They are destroyed in reverse, the pane first, while the services of the base class are still
  // alive.
  std::unique_ptr<PreferencesManager> preferences;
  std::unique_ptr<test::RecordingObserver> posted;
  std::unique_ptr<Pane> pane;

  explicit PaneHarness(const QVariantMap& stored = {}) {
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) defaults.setObject(it.key(), it.value());
    preferences = std::make_unique<PreferencesManager>(defaults, center);
    // Listens before the pane exists, so a notification posted while the controls load would show
    // up in the exact lists the tests expect.
    posted = std::make_unique<test::RecordingObserver>(
        center, QStringList{"VapelmodeChanged", "DefaultThemeChanged", "DefaultFontChanged", "DefaultFontSizeChanged",
                            "AttachedChanged", "ShowHideShortcutFired", "ShowHideBrowserShortcutFired"});
    pane = std::make_unique<Pane>(Pane::Collaborators{preferences.get(), &center, &binder});
    pane->show();  // the pane is about to appear: its controls read the preferences
  }
  QString fieldText() const { return pane->fontSelectionTextField()->text(); }
  QPalette fieldPalette() const { return pane->fontSelectionTextField()->palette(); }
};

TEST(GeneralPreferencesViewControllerTest, TheRegisteredDefaultsShowPurpleAndHelvetica14OnPurple) {
  PaneHarness h;
  const QLTheme purple = QLTheme::purpleTheme();
  EXPECT_EQ(h.pane->colorSwitch()->selectedColor(), purple.backgroundColor);
  // Paints the switch at once, without waiting for the window system, before the ring's place is
  // read. Purple is the second theme, hence the second swatch.
  h.pane->colorSwitch()->grab();
  EXPECT_EQ(h.pane->colorSwitch()->ringFrame(), h.pane->colorSwitch()->secondSwatchView()->geometry());
  EXPECT_EQ(h.fieldText(), "Helvetica 14.0 pt");
  EXPECT_EQ(h.fieldPalette().color(QPalette::Base), purple.backgroundColor);
  EXPECT_EQ(h.fieldPalette().color(QPalette::Text), purple.textColor);
  EXPECT_FALSE(h.pane->fontMessageLabel()->isVisible());
  EXPECT_FALSE(h.pane->shortcutMessageLabel()->isVisible());
  EXPECT_FALSE(h.pane->vapelModeButton()->isChecked());
  EXPECT_FALSE(h.pane->popupForNoteButton()->isChecked());
  // The base font of the pane.
  EXPECT_EQ(h.pane->font().family, "Helvetica");
  EXPECT_EQ(h.pane->font().pointSize, 14.0);
}

TEST(GeneralPreferencesViewControllerTest, TheSwitchOffersTheSixThemesInTheirOrder) {
  PaneHarness h;
  QList<QColor> expected;
  for (const QLTheme& theme : QLTheme::allThemes()) expected << theme.backgroundColor;
  // Fixes the count first, so that two empty lists cannot pass as equal.
  ASSERT_EQ(expected.size(), 6);
  EXPECT_EQ(h.pane->selectableColors(), expected);
  EXPECT_EQ(h.pane->colorSwitch()->selectableColors(), expected);
}

TEST(GeneralPreferencesViewControllerTest, TheStoredStateShowsInTheControls) {
  // The font is stored under a face name, DejaVuSans-Bold. The field shows that name as it is,
  // while its QFont has to resolve to the family DejaVu Sans with bold set.
  PaneHarness h({{Keys::Vapelmode, true},
                 {Keys::ShowIfHasNote, true},
                 {Keys::DefaultThemeName, "Green"},
                 {Keys::DefaultFontName, "DejaVuSans-Bold"},
                 {Keys::DefaultFontSize, 12.5}});
  EXPECT_TRUE(h.pane->vapelModeButton()->isChecked());
  EXPECT_TRUE(h.pane->popupForNoteButton()->isChecked());
  EXPECT_EQ(h.pane->colorSwitch()->selectedColor(), QLTheme::greenTheme().backgroundColor);
  EXPECT_EQ(h.fieldText(), "DejaVuSans-Bold 12.5 pt");
  const QFont shown = h.pane->fontSelectionTextField()->font();
  EXPECT_EQ(shown.family(), "DejaVu Sans");
  EXPECT_TRUE(shown.bold());
  EXPECT_EQ(shown.pointSizeF(), 14.0) << "the field's own text keeps 14 points";
  EXPECT_EQ(h.fieldPalette().color(QPalette::Text), QLTheme::greenTheme().textColor);
}

TEST(GeneralPreferencesViewControllerTest, TheFieldWritesTheStoredSizeAsADecimalNumber) {
  const struct {
    double size;
    const char* text;
  } rows[] = {{14, "14.0"}, {18, "18.0"}, {12.5, "12.5"}, {9.25, "9.25"}, {100, "100.0"}};
  for (const auto& row : rows) EXPECT_EQ(Pane::sizeText(row.size), QLatin1String(row.text)) << row.size;
}

TEST(GeneralPreferencesViewControllerTest, AChosenFontStoresTheSizeBeforeTheNameAndTheFieldShowsIt) {
  PaneHarness h;
  h.pane->changeFont(QFont(QStringLiteral("DejaVu Sans"), 18));
  // The names are compared in order, so storing the font's name before its size fails here.
  EXPECT_EQ(h.posted->names(), (QStringList{"DefaultFontSizeChanged", "DefaultFontChanged"}));
  EXPECT_EQ(h.defaults.doubleForKey(Keys::DefaultFontSize), 18.0);
  // The family DejaVu Sans is stored in its face name form, without the space.
  EXPECT_EQ(h.defaults.stringForKey(Keys::DefaultFontName), "DejaVuSans");
  EXPECT_TRUE(h.fieldText().endsWith(" 18.0 pt")) << h.fieldText().toStdString();
  EXPECT_EQ(h.pane->fontSelectionTextField()->font().pointSizeF(), 14.0);
}

TEST(GeneralPreferencesViewControllerTest, AClickOnTheFieldOpensTheFontDialogOnTheCurrentDefaultFont) {
  PaneHarness h({{Keys::DefaultFontName, "DejaVuSerif"}, {Keys::DefaultFontSize, 17.0}});
  // The dialog does not exist until the first click asks for it.
  EXPECT_FALSE(h.pane->fontPanel());
  QTest::mouseClick(h.pane->fontSelectionTextField(), Qt::LeftButton);
  QFontDialog* dialog = h.pane->fontPanel();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->currentFont().family(), "DejaVu Serif");
  EXPECT_EQ(dialog->currentFont().pointSizeF(), 17.0);

  // Taken as it opened, the font stays the one it was.
  dialog->accept();
  // The stored name went into the dialog as a QFont and came back through the same conversion,
  // which must not alter it.
  EXPECT_EQ(h.defaults.stringForKey(Keys::DefaultFontName), "DejaVuSerif");
  EXPECT_EQ(h.fieldText(), "DejaVuSerif 17.0 pt");

  // Its choice becomes the default font; the next click reuses the dialog, on the new font.
  QTest::mouseClick(h.pane->fontSelectionTextField(), Qt::LeftButton);
  QFont mono(QStringLiteral("DejaVu Sans Mono"), 11);
  mono.setStyleName(QStringLiteral("Book"));  // as the dialog's list names the face
  dialog->setCurrentFont(mono);
  dialog->accept();
  EXPECT_EQ(h.defaults.stringForKey(Keys::DefaultFontName), "DejaVuSansMono");
  EXPECT_EQ(h.fieldText(), "DejaVuSansMono 11.0 pt");
  QTest::mouseClick(h.pane->fontSelectionTextField(), Qt::LeftButton);
  // The same dialog object, now set to the font chosen last time.
  EXPECT_EQ(h.pane->fontPanel(), dialog);
  EXPECT_EQ(dialog->currentFont().family(), "DejaVu Sans Mono");
  EXPECT_EQ(dialog->currentFont().pointSizeF(), 11.0);
  dialog->reject();
  // Two accepted dialogs give two pairs, size and then name. The first pair is posted although the
  // font was taken unchanged; the rejected dialog adds nothing.
  EXPECT_EQ(h.posted->names(), (QStringList{"DefaultFontSizeChanged", "DefaultFontChanged", "DefaultFontSizeChanged",
                                            "DefaultFontChanged"}))
      << "cancel changes nothing";
}

// The face a font is drawn in: its family without the foundry the font database adds where two
// foundries make it ("P052 [urw]"), and its style name.
QString drawnFace(const QFont& font) {
  const QFontInfo info(font);
  static const QRegularExpression foundry(QStringLiteral(R"( \[[^\]]*\]$)"));
  return QString(info.family()).remove(foundry) + " / " + info.styleName();
}

// Whether two fonts are drawn in one face. A face may be listed under two families ("DejaVu Sans"
// "Condensed" is "DejaVu Sans Condensed" "Book"); then the names in its file tell it.
::testing::AssertionResult drawnInOneFace(const QFont& a, const QFont& b) {
  if (drawnFace(a) == drawnFace(b)) return ::testing::AssertionSuccess();
  const QByteArray names = QRawFont::fromFont(a).fontTable("name");
  if (!names.isEmpty() && names == QRawFont::fromFont(b).fontTable("name")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << drawnFace(a).toStdString() << " is not " << drawnFace(b).toStdString();
}

// Makes `row` the list's current row, as a click on it would.
bool pickRow(QListView* list, int row) {
  if (!list || row >= list->model()->rowCount()) return false;
  list->setCurrentIndex(list->model()->index(row, 0));
  return true;
}

// Every family of this computer, with each style the font dialog offers for it: what is chosen is
// stored under a name that leads back to the same face, the field names it without a complaint,
// new notes are drawn in it, and the dialog opens on it again.
TEST(GeneralPreferencesViewControllerTest, EveryFamilyAndStyleTheDialogOffersIsStoredAsThatFace) {
  if (QFontDatabase::families().isEmpty()) GTEST_SKIP() << "the font database lists no family";
  PaneHarness h;
  QTest::mouseClick(h.pane->fontSelectionTextField(), Qt::LeftButton);
  QFontDialog* dialog = h.pane->fontPanel();
  ASSERT_TRUE(dialog);
  // The dialog's lists in their order: families, styles, sizes.
  const auto lists = dialog->findChildren<QListView*>();
  ASSERT_GE(lists.size(), 2);
  QListView* families = lists[0];
  QListView* styles = lists[1];
  ASSERT_EQ(families->model()->rowCount(), QFontDatabase::families().size());
  for (int f = 0; f < families->model()->rowCount(); ++f) {
    ASSERT_TRUE(pickRow(families, f));
    const QString family = families->currentIndex().data().toString();
    const int styleCount = styles->model()->rowCount();
    EXPECT_GT(styleCount, 0) << family.toStdString();
    for (int s = 0; s < styleCount; ++s) {
      if (!dialog->isVisible()) QTest::mouseClick(h.pane->fontSelectionTextField(), Qt::LeftButton);
      ASSERT_TRUE(pickRow(families, f));
      ASSERT_TRUE(pickRow(styles, s));
      const QString style = styles->currentIndex().data().toString();
      const QFont offered = dialog->currentFont();
      dialog->accept();
      const QString stored = h.defaults.stringForKey(Keys::DefaultFontName).value_or(QString());
      SCOPED_TRACE((family + " " + style + " stored as " + stored).toStdString());
      EXPECT_TRUE(Font::isKnownName(stored));
      EXPECT_FALSE(h.pane->fontMessageLabel()->isVisible()) << h.pane->fontMessageLabel()->text().toStdString();
      EXPECT_EQ(h.fieldText(), stored + " 14.0 pt");
      // New notes take the stored name and size, and the editor draws its text in that font.
      TextAttributes typing;
      typing.font = Font::named(stored, 14);
      EXPECT_TRUE(drawnInOneFace(TextDocumentBridge::charFormat(typing).font(), offered));
      EXPECT_TRUE(drawnInOneFace(h.pane->fontSelectionTextField()->font(), offered));
      QTest::mouseClick(h.pane->fontSelectionTextField(), Qt::LeftButton);
      EXPECT_TRUE(drawnInOneFace(dialog->currentFont(), offered)) << "the dialog opens on the chosen face";
      dialog->reject();
    }
  }
}

TEST(GeneralPreferencesViewControllerTest, AFontNameThatNoFontHasIsShownAsTheFontDrawnAndSaidSo) {
  PaneHarness h({{Keys::DefaultFontName, "NoSuchFontAnywhere"}});
  // QFontInfo reports the family really used after font matching, so the test does not depend on
  // which substitute the machine picks.
  const QString drawnIn = QFontInfo(h.pane->fontSelectionTextField()->font()).family();
  EXPECT_EQ(h.fieldText(), drawnIn + " 14.0 pt");
  EXPECT_TRUE(h.pane->fontMessageLabel()->isVisible());
  EXPECT_TRUE(h.pane->fontMessageLabel()->text().contains("\u201cNoSuchFontAnywhere\u201d"));
  EXPECT_TRUE(h.pane->fontMessageLabel()->text().contains(drawnIn));
  // Choosing an installed font ends the message.
  h.pane->changeFont(QFont(QStringLiteral("DejaVu Sans"), 14));
  EXPECT_FALSE(h.pane->fontMessageLabel()->isVisible());
}

TEST(GeneralPreferencesViewControllerTest, EachCheckBoxStoresTheStateItShowsAndOnlyVapelModeIsAnnounced) {
  const struct {
    QCheckBox* (Pane::*button)() const;
    const char* key;
    // The box is clicked on and then off, so an announced preference is posted twice.
    QStringList posted;
  } rows[] = {
      {&Pane::vapelModeButton, Keys::Vapelmode, {"VapelmodeChanged", "VapelmodeChanged"}},
      {&Pane::popupForNoteButton, Keys::ShowIfHasNote, {}},
  };
  for (const auto& row : rows) {
    // A new harness for each box keeps the clicks on one out of the other's list of notifications.
    PaneHarness h;
    ASSERT_TRUE(h.preferences->attached()) << "the box works while the note window is attached";
    QCheckBox* box = (h.pane.get()->*row.button)();
    for (bool expected : {true, false}) {
      // Clicks near the left edge, on the indicator. A check box reacts only over its indicator
      // and label, so the middle of a wide one could miss.
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
      EXPECT_EQ(box->isChecked(), expected) << row.key;
      EXPECT_EQ(h.defaults.boolForKey(QLatin1String(row.key)), expected) << row.key;
    }
    EXPECT_EQ(h.posted->names(), row.posted) << row.key;
  }
}

TEST(GeneralPreferencesViewControllerTest, TheVapelBoxFollowsVapelModeChangedElsewhere) {
  // The shortcut is stored before the preferences are built, so the grabber already holds it when
  // it is pressed below.
  PaneHarness h({{Keys::Attached, false}, {Keys::ShortcutVapelmode, "Ctrl+Alt+V"}});
  ASSERT_TRUE(h.grabber.press("Ctrl+Alt+V"));
  // The pane is not shown again in between: the box has to follow the change while it is visible.
  EXPECT_TRUE(h.pane->vapelModeButton()->isChecked());
  // A click now stores what the box then shows: off.
  QTest::mouseClick(h.pane->vapelModeButton(), Qt::LeftButton, {}, QPoint(5, h.pane->vapelModeButton()->height() / 2));
  EXPECT_FALSE(h.pane->vapelModeButton()->isChecked());
  EXPECT_FALSE(h.preferences->vapelMode());
}

TEST(GeneralPreferencesViewControllerTest, APickedSwatchBecomesTheDefaultThemeAndColoursTheField) {
  PaneHarness h;
  // Blue is the fourth theme in the order of the swatches.
  QTest::mouseClick(h.pane->colorSwitch()->fourthSwatchView(), Qt::LeftButton, {}, QPoint(11, 11));
  const QLTheme blue = QLTheme::blueTheme();
  EXPECT_EQ(h.defaults.stringForKey(Keys::DefaultThemeName), "Blue");
  EXPECT_EQ(h.posted->names(), QStringList{"DefaultThemeChanged"});
  EXPECT_EQ(h.fieldPalette().color(QPalette::Base), blue.backgroundColor);
  EXPECT_EQ(h.fieldPalette().color(QPalette::Text), blue.textColor);
  EXPECT_EQ(h.pane->colorSwitch()->ringFrame(), h.pane->colorSwitch()->fourthSwatchView()->geometry());
}

TEST(GeneralPreferencesViewControllerTest, AThemeNameOfNoThemeSelectsNoSwatchAndLeavesTheFieldUncoloured) {
  PaneHarness h({{Keys::DefaultThemeName, "Mauve"}});
  // An unknown name gives an invalid colour, which matches no swatch, so the ring below has an
  // empty frame.
  EXPECT_FALSE(h.pane->colorSwitch()->selectedColor().isValid());
  h.pane->colorSwitch()->grab();
  EXPECT_TRUE(h.pane->colorSwitch()->ringFrame().isEmpty());
  // The field falls back to the pane's own base colour.
  EXPECT_EQ(h.fieldPalette().color(QPalette::Base), h.pane->palette().color(QPalette::Base));
  EXPECT_EQ(h.fieldText(), "Helvetica 14.0 pt");
  EXPECT_EQ(h.defaults.stringForKey(Keys::DefaultThemeName), "Mauve") << "nothing is written over it";
}

TEST(GeneralPreferencesViewControllerTest, EachRecorderStoresUnderItsKeyAndTheShortcutWorksAtOnce) {
  // The keys are written out instead of taken from the constants, so a changed key, under which a
  // user's shortcut would no longer be found, fails here. ShorcutShowHideBrowser is the exact
  // spelling in use.
  const struct {
    ShortcutRecorderView* (Pane::*view)() const;
    const char* key;
    Qt::Key letter;
  } rows[] = {
      {&Pane::showHideShortcutView, "ShortcutShowHide", Qt::Key_N},
      {&Pane::showHideBrowserShortcutView, "ShorcutShowHideBrowser", Qt::Key_B},
      {&Pane::dockUndockShortcutView, "ShortcutAttach", Qt::Key_A},
      {&Pane::vapelmodeShortcutView, "ShortcutVapelmode", Qt::Key_V},
      {&Pane::manualDocProbeShortcutView, "ShortcutManualProbe", Qt::Key_P},
  };
  // One harness serves all the rows, so the five shortcuts are held side by side; each needs a
  // letter of its own, since a chord already in use is refused.
  PaneHarness h;
  for (const auto& row : rows) {
    ShortcutRecorderView* view = (h.pane.get()->*row.view)();
    EXPECT_EQ(view->key(), QLatin1String(row.key));
    QTest::keyClick(view->editor(), row.letter, Qt::ControlModifier | Qt::AltModifier);
    // The portable text is what gets stored, for example Ctrl+Alt+N for the first row.
    const QString chord = QKeySequence(Qt::CTRL | Qt::ALT | row.letter).toString(QKeySequence::PortableText);
    EXPECT_EQ(h.defaults.stringForKey(QLatin1String(row.key)), chord) << row.key;
  }
  EXPECT_EQ(h.grabber.grabCount(), 5u);
  // Drops whatever was posted while recording, so that only the three presses below count.
  h.posted->clear();
  ASSERT_TRUE(h.grabber.press("Ctrl+Alt+N"));
  ASSERT_TRUE(h.grabber.press("Ctrl+Alt+B"));
  ASSERT_TRUE(h.grabber.press("Ctrl+Alt+A"));
  // The attach shortcut shows up as the change of the preference itself, not as a fired shortcut.
  EXPECT_EQ(h.posted->names(), (QStringList{"ShowHideShortcutFired", "ShowHideBrowserShortcutFired", "AttachedChanged"}));

  // Cleared: stored as none, and the key is let go.
  QTest::mouseClick(h.pane->showHideShortcutView()->clearButton(), Qt::LeftButton);
  EXPECT_EQ(h.defaults.stringForKey(Keys::ShortcutShowHide), QString());
  EXPECT_FALSE(h.grabber.press("Ctrl+Alt+N"));
  // Five held, less the one cleared.
  EXPECT_EQ(h.grabber.grabCount(), 4u);
}

TEST(GeneralPreferencesViewControllerTest, ARefusedShortcutIsExplainedInTheWindowAndTheOldOneStays) {
  // The four reasons to refuse: no modifier, Shift alone, a chord held by another program, and one
  // that another action here already has.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* says;
  } rows[] = {
      {Qt::Key_K, Qt::NoModifier, "a shortcut needs Ctrl, Alt or Meta"},
      {Qt::Key_K, Qt::ShiftModifier, "a shortcut needs Ctrl, Alt or Meta"},
      {Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, "another program already uses it"},
      {Qt::Key_B, Qt::ControlModifier | Qt::AltModifier,
       "it is already the shortcut to \u201cShow or hide the browser\u201d"},
  };
  for (const auto& row : rows) {
    // Starts afresh for each row, because the last step replaces the shortcut that the next row
    // expects to find.
    PaneHarness h({{Keys::ShortcutShowHide, "Ctrl+Alt+N"}, {Keys::ShorcutShowHideBrowser, "Ctrl+Alt+B"}});
    // Marks the chord as held elsewhere before it is typed; the grabber looks chords up by key and
    // modifiers combined in one number.
    h.grabber.taken[(Qt::CTRL | Qt::ALT | Qt::Key_T).toCombined()] = true;
    QTest::keyClick(h.pane->showHideShortcutView()->editor(), row.key, row.modifiers);
    QLabel* message = h.pane->shortcutMessageLabel();
    EXPECT_TRUE(message->isVisible()) << row.says;
    EXPECT_TRUE(message->text().contains(QString::fromUtf8(row.says))) << message->text().toStdString();
    EXPECT_TRUE(message->text().contains("\u201cShow or hide the note window\u201d")) << message->text().toStdString();
    EXPECT_TRUE(message->text().contains("The shortcut stays as it was.")) << message->text().toStdString();
    EXPECT_EQ(h.defaults.stringForKey(Keys::ShortcutShowHide), "Ctrl+Alt+N") << row.says;
    // The old chord must still be grabbed and not merely stored: a refusal must not let go of it.
    EXPECT_TRUE(h.grabber.press("Ctrl+Alt+N")) << row.says;
    EXPECT_EQ(h.pane->showHideShortcutView()->shownShortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));

    // A shortcut that is set ends the message.
    QTest::keyClick(h.pane->showHideShortcutView()->editor(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(message->isVisible()) << row.says;
  }
}

}  // namespace
}  // namespace quillet
