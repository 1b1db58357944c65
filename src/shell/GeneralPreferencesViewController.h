#pragma once

#include <QFont>
#include <QFontDialog>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>

#include "platform/hotkeys/ShortcutBinder.h"
#include "platform/text/Font.h"
#include "shell/QLClicklyTextField.h"
#include "shell/QLColorSwitch.h"
#include "store/PreferencesManager.h"

class QCheckBox;
class QFormLayout;
class QLabel;

namespace quillet {

class NotificationCenter;
class PreferencesWindowController;
class ShortcutRecorderView;

// The General pane of the preferences window: the five global shortcuts, the default font, Vapel
// mode, whether the note window shows itself for a context with a note, and the default theme.
// It holds no preference: each control reads and writes the preferences manager's.
class GeneralPreferencesViewController : public QWidget,
                                         public QLColorSwitchDelegate,
                                         public QLClicklyTextFieldDelegate {
  Q_OBJECT

 public:
  // The defaults keys of the five shortcuts: the ones the preferences bind to their actions.
  static constexpr const char* ShortcutShowHide = PreferencesManager::DefaultsKeys::ShortcutShowHide;
  static constexpr const char* ShorcutShowHideBrowser = PreferencesManager::DefaultsKeys::ShorcutShowHideBrowser;
  static constexpr const char* ShortcutAttach = PreferencesManager::DefaultsKeys::ShortcutAttach;
  static constexpr const char* ShortcutVapelmode = PreferencesManager::DefaultsKeys::ShortcutVapelmode;
  static constexpr const char* ShortcutManualProbe = PreferencesManager::DefaultsKeys::ShortcutManualProbe;
  // The field shows the default font at this size, whatever size is stored.
  static constexpr double kFieldFontSize = 14.0;

  struct Collaborators {
    PreferencesManager* preferences = nullptr;  // each one left null is the shared instance
    NotificationCenter* center = nullptr;
    ShortcutBinder* binder = nullptr;
  };

  // On the application's preferences, notification center and shortcut binder.
  explicit GeneralPreferencesViewController(QWidget* parent = nullptr);
  explicit GeneralPreferencesViewController(Collaborators collaborators, QWidget* parent = nullptr);
  ~GeneralPreferencesViewController() override;

  PreferencesWindowController* delegate() const { return delegate_; }
  void setDelegate(PreferencesWindowController* delegate) { delegate_ = delegate; }
  const Font& font() const { return font_; }

  QCheckBox* vapelModeButton() const { return vapelModeButton_; }
  QCheckBox* popupForNoteButton() const { return popupForNoteButton_; }
  QLColorSwitch* colorSwitch() const { return colorSwitch_; }
  QLClicklyTextField* fontSelectionTextField() const { return fontSelectionTextField_; }
  ShortcutRecorderView* showHideShortcutView() const { return showHideShortcutView_; }
  ShortcutRecorderView* dockUndockShortcutView() const { return dockUndockShortcutView_; }
  ShortcutRecorderView* vapelmodeShortcutView() const { return vapelmodeShortcutView_; }
  ShortcutRecorderView* showHideBrowserShortcutView() const { return showHideBrowserShortcutView_; }
  ShortcutRecorderView* manualDocProbeShortcutView() const { return manualDocProbeShortcutView_; }
  // Why the last shortcut was not set; hidden when there is nothing to say.
  QLabel* shortcutMessageLabel() const { return shortcutMessageLabel_; }
  // Shown while the default font names no font of this computer.
  QLabel* fontMessageLabel() const { return fontMessageLabel_; }
  // Made by the first click on the font field.
  QFontDialog* fontPanel() const { return fontPanel_; }

  void setupShortcuts();
  void updateUIFromPreferences();

  QList<QColor> selectableColors() override;
  void colorSwitchValueChanged(QLColorSwitch& colorSwitch) override;
  void vapelModeButtonClicked();
  void popupIfNoteIsPResentButtonClicked();
  // The font field's click: the font dialog, on the current default font.
  void clicked(QLClicklyTextField& field) override;
  // The font dialog's choice.
  void changeFont(const QFont& chosen);

  // A size as the field writes it: a whole size keeps ".0".
  static QString sizeText(double pointSize);
  // The message for a shortcut that was not set, naming what it was meant for.
  QString refusalMessage(const QString& key, const QKeySequence& shortcut, ShortcutBinder::Refusal refusal,
                         const QString& otherKey) const;
  // What each shortcut does, as the pane labels it.
  static QString titleForKey(const QString& key);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Filled {};
  GeneralPreferencesViewController(Collaborators collaborators, QWidget* parent, Filled);
  void viewDidLoad();
  void viewWillAppear();
  ShortcutRecorderView* addRecorder(const char* key);
  void showShortcutMessage(const QString& message);

  PreferencesManager& preferences_;
  NotificationCenter& center_;
  ShortcutBinder& binder_;
  PreferencesWindowController* delegate_ = nullptr;
  Font font_;

  QCheckBox* vapelModeButton_ = nullptr;
  QCheckBox* popupForNoteButton_ = nullptr;
  QLColorSwitch* colorSwitch_ = nullptr;
  QLClicklyTextField* fontSelectionTextField_ = nullptr;
  ShortcutRecorderView* showHideShortcutView_ = nullptr;
  ShortcutRecorderView* dockUndockShortcutView_ = nullptr;
  ShortcutRecorderView* vapelmodeShortcutView_ = nullptr;
  ShortcutRecorderView* showHideBrowserShortcutView_ = nullptr;
  ShortcutRecorderView* manualDocProbeShortcutView_ = nullptr;
  QLabel* shortcutMessageLabel_ = nullptr;
  QLabel* fontMessageLabel_ = nullptr;
  QPointer<QFontDialog> fontPanel_;
  QFormLayout* form_ = nullptr;
};

}  // namespace quillet
