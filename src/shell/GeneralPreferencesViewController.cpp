#include "shell/GeneralPreferencesViewController.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <cstdlib>

#include "notewindow/QLTheme.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/hotkeys/ShortcutRecorderView.h"
#include "platform/log/Logger.h"

namespace quillet {

using Refusal = ShortcutBinder::Refusal;

namespace {

// A shared object is asked for only where its pointer is null, so a caller that passes all three
// touches none of them.
GeneralPreferencesViewController::Collaborators filledIn(GeneralPreferencesViewController::Collaborators c) {
  if (!c.preferences) c.preferences = &PreferencesManager::shared();
  if (!c.center) c.center = &NotificationCenter::defaultCenter();
  if (!c.binder) c.binder = &ShortcutBinder::shared();
  return c;
}

// The label starts hidden; showShortcutMessage() and updateUIFromPreferences() show it when they
// have something to say.
QLabel* messageLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0xB0, 0x1C, 0x1C));
  label->setPalette(palette);
  label->hide();
  return label;
}

// The name under which the font database lists a family: one that several foundries make is
// listed only with its foundry ("P052 [urw]"), and the font dialog does not always find such a
// family by its bare name.
QString listedFamily(const QString& family) {
  const QStringList listed = QFontDatabase::families();
  if (listed.contains(family)) return family;
  if (const QString drawn = QFontInfo(QFont(family)).family(); listed.contains(drawn)) return drawn;
  for (const QString& name : listed)
    if (name.startsWith(family + QStringLiteral(" ["))) return name;
  return family;
}

// The font with the style name of its installed face. The font dialog finds a face by its style
// name, and without one ("Normal" where the face is called "Book") it takes the first face it
// lists, which may be an italic or a condensed one: taken as it opened, the dialog would change the
// font. A font that is not installed gets the nearest style of the family it is drawn in.
QFont dialogFontFor(const Font& font) {
  QFont chosen = font.toQFont();
  chosen.setFamilies({listedFamily(font.family)});
  if (const QString style = font.styleName(); !style.isEmpty()) {
    chosen.setStyleName(style);
    return chosen;
  }
  const QString family = QFontInfo(chosen).family();
  const int wanted = font.bold ? QFont::Bold : QFont::Normal;
  int best = -1;
  for (const QString& style : QFontDatabase::styles(family)) {
    if (QFontDatabase::italic(family, style) != font.italic) continue;
    const int distance = std::abs(QFontDatabase::weight(family, style) - wanted);
    if (best >= 0 && distance >= best) continue;
    best = distance;
    chosen.setStyleName(style);
  }
  return chosen;
}

using Pane = GeneralPreferencesViewController;
// The recorders with their keys, in the order they are associated.
constexpr struct {
  // A getter and not a widget, because the table is a constant shared by all panes;
  // setupShortcuts() calls it on its own pane.
  ShortcutRecorderView* (Pane::*view)() const;
  const char* key;
} kRecorders[] = {
    {&Pane::showHideShortcutView, Pane::ShortcutShowHide},
    {&Pane::showHideBrowserShortcutView, Pane::ShorcutShowHideBrowser},
    {&Pane::dockUndockShortcutView, Pane::ShortcutAttach},
    {&Pane::vapelmodeShortcutView, Pane::ShortcutVapelmode},
    {&Pane::manualDocProbeShortcutView, Pane::ShortcutManualProbe},
};

}  // namespace

GeneralPreferencesViewController::GeneralPreferencesViewController(QWidget* parent)
    : GeneralPreferencesViewController(Collaborators{}, parent) {}

// Fills in the null collaborators before the last constructor binds its references to them.
GeneralPreferencesViewController::GeneralPreferencesViewController(Collaborators given, QWidget* parent)
    : GeneralPreferencesViewController(filledIn(given), parent, Filled{}) {}

// Dereferences the collaborators unchecked, so they must have been through filledIn(); the Filled
// tag marks that and keeps this overload apart from the one above.
GeneralPreferencesViewController::GeneralPreferencesViewController(Collaborators c, QWidget* parent, Filled)
    : QWidget(parent),
      preferences_(*c.preferences),
      center_(*c.center),
      binder_(*c.binder),
      font_(Font::withFamily(QStringLiteral("Helvetica"), kFieldFontSize)) {
  auto* outer = new QVBoxLayout(this);
  form_ = new QFormLayout();
  form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  outer->addLayout(form_);

  // The shortcuts come first, so that the window opens with the keyboard in the first recorder.
  showHideShortcutView_ = addRecorder(ShortcutShowHide);
  showHideBrowserShortcutView_ = addRecorder(ShorcutShowHideBrowser);
  dockUndockShortcutView_ = addRecorder(ShortcutAttach);
  vapelmodeShortcutView_ = addRecorder(ShortcutVapelmode);
  manualDocProbeShortcutView_ = addRecorder(ShortcutManualProbe);
  shortcutMessageLabel_ = messageLabel(this);
  form_->addRow(shortcutMessageLabel_);

  fontSelectionTextField_ = new QLClicklyTextField(this);
  // Typing would show a font that nothing stores; the font dialog is the way to choose.
  fontSelectionTextField_->setReadOnly(true);
  // Tab passes the field by; a click on it still arrives through clicked().
  fontSelectionTextField_->setFocusPolicy(Qt::NoFocus);
  fontSelectionTextField_->setCursor(Qt::PointingHandCursor);
  fontSelectionTextField_->setToolTip(QStringLiteral("Click to choose the font of new notes"));
  form_->addRow(QStringLiteral("Default font:"), fontSelectionTextField_);
  fontMessageLabel_ = messageLabel(this);
  form_->addRow(fontMessageLabel_);

  colorSwitch_ = new QLColorSwitch(this);
  form_->addRow(QStringLiteral("Default color:"), colorSwitch_);

  vapelModeButton_ = new QCheckBox(QStringLiteral("Vapelmode: the detached note window is see-through"), this);
  popupForNoteButton_ =
      new QCheckBox(QStringLiteral("Show the note window when the application or document in front has a note"), this);
  form_->addRow(vapelModeButton_);
  form_->addRow(popupForNoteButton_);
  // Only the user's clicks: setting the state from the preferences stores nothing.
  connect(vapelModeButton_, &QCheckBox::clicked, this, [this] { vapelModeButtonClicked(); });
  connect(popupForNoteButton_, &QCheckBox::clicked, this, [this] { popupIfNoteIsPResentButtonClicked(); });

  // Must stay last: it uses the colour switch, the font field and the recorders made above.
  viewDidLoad();
}

// The observer's callback captures this and uses the check box, so it must not outlive the pane.
GeneralPreferencesViewController::~GeneralPreferencesViewController() { center_.removeObserver(this); }

// Makes the row only; the recorder gets its defaults key and the binder later, in
// setupShortcuts(). The row's label and the refusal messages share the wording of titleForKey().
ShortcutRecorderView* GeneralPreferencesViewController::addRecorder(const char* key) {
  auto* view = new ShortcutRecorderView(this);
  form_->addRow(titleForKey(QLatin1String(key)) + QLatin1Char(':'), view);
  // A shortcut that was stored clears the message left by an earlier refusal.
  connect(view, &ShortcutRecorderView::shortcutStored, this, [this] { showShortcutMessage(QString()); });
  connect(view, &ShortcutRecorderView::shortcutRefused, this,
          [this, view](const QKeySequence& shortcut, Refusal refusal, const QString& otherKey) {
            // The key is asked of the recorder when the refusal comes, as it has none yet while
            // this connection is made.
            showShortcutMessage(refusalMessage(view->key(), shortcut, refusal, otherKey));
          });
  return view;
}

void GeneralPreferencesViewController::viewDidLoad() {
  colorSwitch_->setDelegate(this);
  fontSelectionTextField_->setQlDelegate(this);
  setupShortcuts();
  // The shortcut and the settings menus flip Vapel mode too; the check box shows what is stored.
  center_.addObserver(QLatin1String(PreferencesManager::Notifications::VapelmodeChanged), this,
                      [this](const Notification&) { vapelModeButton_->setChecked(preferences_.vapelMode()); });
}

// Refilling at each show picks up preferences that changed elsewhere while the pane was hidden.
void GeneralPreferencesViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  viewWillAppear();
}

void GeneralPreferencesViewController::viewWillAppear() { updateUIFromPreferences(); }

void GeneralPreferencesViewController::setupShortcuts() {
  for (const auto& recorder : kRecorders) {
    if (ShortcutRecorderView* view = (this->*recorder.view)()) {
      view->associate(preferences_.defaults(), QLatin1String(recorder.key), binder_);
    }
  }
}

QString GeneralPreferencesViewController::sizeText(double pointSize) {
  // Gives the fewest digits that read back as the same number. 12 becomes "12" and then "12.0",
  // while 10.5 stays "10.5"; a number with an exponent gets no ".0", which would not be a number
  // any more.
  QString text = QString::number(pointSize, 'g', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

void GeneralPreferencesViewController::updateUIFromPreferences() {
  vapelModeButton_->setChecked(preferences_.vapelMode());
  popupForNoteButton_->setChecked(preferences_.shouldShowIfHasNote());

  const auto& themes = QLTheme::themesByName();
  const auto found = themes.find(preferences_.defaultThemeName());
  // A stored name that belongs to no theme leaves this null: the switch then gets an invalid
  // colour and the field keeps the pane's own colours.
  const QLTheme* theme = found != themes.end() ? &found->second : nullptr;
  colorSwitch_->setSelectedColor(theme ? theme->backgroundColor : QColor());

  // The field shows the font at one size, and the stored size in words.
  const QString name = preferences_.defaultFontName();
  const Font font = Font::named(name, kFieldFontSize);
  fontSelectionTextField_->setFont(font.toQFont());
  const bool known = Font::isKnownName(name);
  // A font this computer does not have is drawn in another; the field names the one it is drawn in.
  const QString shown = known ? font.postScriptName : QFontInfo(fontSelectionTextField_->font()).family();
  // Reads, for example, "Helvetica 12.0 pt".
  fontSelectionTextField_->setText(shown + QLatin1Char(' ') + sizeText(preferences_.defaultFontSize()) +
                                   QStringLiteral(" pt"));
  // Setting the text leaves the cursor at its end; moved to the start, it keeps the font's name in
  // view when the field is too narrow.
  fontSelectionTextField_->setCursorPosition(0);
  // Starts from the pane's palette and not the field's, so that no colour of the theme shown
  // before lingers.
  QPalette palette = this->palette();
  if (theme) {
    palette.setColor(QPalette::Base, theme->backgroundColor);
    palette.setColor(QPalette::Text, theme->textColor);
  }
  fontSelectionTextField_->setPalette(palette);
  fontMessageLabel_->setText(known ? QString()
                                   : QStringLiteral("No font of this computer is named \u201c%1\u201d; notes are "
                                                    "shown in %2 instead. Click the field to choose another font.")
                                         .arg(name, shown));
  fontMessageLabel_->setVisible(!known);
}

// The background colour is all that colorSwitchValueChanged() has to find the theme by, so two
// themes with the same background could not be told apart.
QList<QColor> GeneralPreferencesViewController::selectableColors() {
  QList<QColor> colors;
  for (const QLTheme& theme : QLTheme::allThemes()) colors << theme.backgroundColor;
  return colors;
}

void GeneralPreferencesViewController::colorSwitchValueChanged(QLColorSwitch& colorSwitch) {
  // An invalid colour means that nothing is selected; the stored theme stays.
  if (!colorSwitch.selectedColor().isValid()) return;
  // An empty name (a colour of no theme) stays in memory only.
  preferences_.setDefaultThemeName(QLTheme::themeNameWithBackgroundColor(colorSwitch.selectedColor()));
  // Repaints the font field in the colours of the theme just chosen.
  updateUIFromPreferences();
}

void GeneralPreferencesViewController::vapelModeButtonClicked() {
  // If this posts VapelmodeChanged, the observer sets the box to the state it already has.
  // setChecked() never emits clicked(), so the change does not come back here.
  preferences_.setVapelMode(vapelModeButton_->isChecked());
}

void GeneralPreferencesViewController::popupIfNoteIsPResentButtonClicked() {
  preferences_.setShouldShowIfHasNote(popupForNoteButton_->isChecked());
}

void GeneralPreferencesViewController::clicked(QLClicklyTextField&) {
  // The dialog is made on the first click and reused, so its signal is connected only once.
  if (!fontPanel_) {
    fontPanel_ = new QFontDialog(this);
    fontPanel_->setOption(QFontDialog::DontUseNativeDialog);
    fontPanel_->setWindowTitle(QStringLiteral("Font of New Notes"));
    // fontSelected comes only when the dialog is accepted; trying fonts in it or cancelling stores
    // nothing.
    connect(fontPanel_, &QFontDialog::fontSelected, this, [this](const QFont& chosen) { changeFont(chosen); });
  }
  // Set at each click, so that a choice cancelled last time does not remain and the dialog opens
  // on the stored font.
  fontPanel_->setCurrentFont(dialogFontFor(Font::named(preferences_.defaultFontName(), preferences_.defaultFontSize())));
  // show() returns at once and the choice arrives by the signal. If the dialog is already open,
  // the next two calls bring it forward.
  fontPanel_->show();
  fontPanel_->raise();
  fontPanel_->activateWindow();
}

void GeneralPreferencesViewController::changeFont(const QFont& chosen) {
  const Font font = Font::fromQFont(chosen);
  // The size first: whoever follows the name change reads the new size with it.
  preferences_.setDefaultFontSize(font.pointSize);
  preferences_.setDefaultFontName(font.postScriptName);
  // Reads the stored values back, so the field shows what the preferences now hold and not the
  // dialog's font.
  updateUIFromPreferences();
}

QString GeneralPreferencesViewController::titleForKey(const QString& key) {
  if (key == QLatin1String(ShortcutShowHide)) return QStringLiteral("Show or hide the note window");
  if (key == QLatin1String(ShorcutShowHideBrowser)) return QStringLiteral("Show or hide the browser");
  if (key == QLatin1String(ShortcutAttach)) return QStringLiteral("Attach or detach the note window");
  if (key == QLatin1String(ShortcutVapelmode)) return QStringLiteral("Vapelmode on or off");
  if (key == QLatin1String(ShortcutManualProbe)) return QStringLiteral("Look up the document in front");
  // An unknown key stands for itself, so a label or message still names something.
  return key;
}

QString GeneralPreferencesViewController::refusalMessage(const QString& key, const QKeySequence& shortcut,
                                                         Refusal refusal, const QString& otherKey) const {
  QString why;
  // There is no default case: a new Refusal value needs its own, or the message would give an
  // empty reason.
  switch (refusal) {
    // The empty text makes showShortcutMessage() hide the label.
    case Refusal::None: return QString();
    case Refusal::NoModifier:
      why = QStringLiteral("a shortcut needs Ctrl, Alt or Meta, or it would take the key away from typing everywhere");
      break;
    case Refusal::NoKey: why = QStringLiteral("no key of this keyboard makes it"); break;
    case Refusal::Taken: why = QStringLiteral("another program already uses it"); break;
    case Refusal::Refused:
      why = QStringLiteral("the display did not accept it as a global shortcut (they need an X11 display)");
      break;
    case Refusal::InUse:
      // The only case that uses otherKey. With the browser's key it reads: it is already the
      // shortcut to “Show or hide the browser”.
      why = QStringLiteral("it is already the shortcut to \u201c%1\u201d").arg(titleForKey(otherKey));
      break;
  }
  // One arg() call puts in all three texts at once, so a place marker that happens to stand inside
  // one of them is not replaced in turn.
  return QStringLiteral("%1 was not set for \u201c%2\u201d: %3. The shortcut stays as it was.")
      .arg(shortcut.toString(QKeySequence::NativeText), titleForKey(key), why);
}

// An empty message hides the label and is not logged.
void GeneralPreferencesViewController::showShortcutMessage(const QString& message) {
  if (!message.isEmpty()) QLOG_INFO("{}", message);
  shortcutMessageLabel_->setText(message);
  shortcutMessageLabel_->setVisible(!message.isEmpty());
}

}  // namespace quillet
