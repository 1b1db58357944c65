#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

class BundleIDDragDropImageView;
class NotificationCenter;
class ScriptManager;
struct Notification;

// The add-script sheet: an application dropped on the well (or chosen with a click on it) shows
// its id and name, and Add creates its retrieval script. An id typed by hand shows the name of
// the installed application it names; one that names none leaves Add off and the sheet says why.
// Add and Cancel post "EndAddScriptSheet" with the controller (an AddScriptWindowController*) as
// object; whoever began the sheet ends it. Neither clears what the sheet shows, so it opens again
// as it was left.
class AddScriptWindowController : public QDialog {
  Q_OBJECT

 public:
  struct Notifications {
    static constexpr const char* EndAddScriptSheet = "EndAddScriptSheet";
    static constexpr const char* BundleIDSet = "BundleIDSet";
    static constexpr const char* BundleIDCleared = "BundleIDCleared";
  };
  // The user-info key of "EndAddScriptSheet" after Add: the id whose script was added or, when it
  // had one already, kept, so that the browser can select it. Absent after Cancel.
  static constexpr const char* kBundleIDKey = "bundleID";

  explicit AddScriptWindowController(NotificationCenter& center, ScriptManager& scripts, QWidget* parent = nullptr);
  ~AddScriptWindowController() override;

  // Shows the sheet on `window`, modal to that window only.
  void beginSheet(QWidget* window);
  void endSheet();

  void addButtonClicked();
  void cancelClicked();
  void handleBundleIDSet(const Notification& notification);
  void handleBundleIDCleared();
  // The user changed the id by hand.
  void bundleIDEdited(const QString& bundleID);
  void clearTextFields();

  QLabel* promptLabel() const { return promptLabel_; }
  QLineEdit* bundleIDTextField() const { return bundleIDTextField_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QPushButton* addButton() const { return addButton_; }
  QLabel* appNameLabel() const { return appNameLabel_; }
  BundleIDDragDropImageView* bundleIDView() const { return bundleIDView_; }
  // What went wrong with the last application or Add; empty when nothing did.
  QLabel* messageLabel() const { return messageLabel_; }

 protected:
  // Escape and the window's close button are Cancel.
  void reject() override { cancelClicked(); }

 private:
  void showMessage(const QString& text);

  NotificationCenter& center_;
  ScriptManager& scripts_;
  QLabel* promptLabel_;
  QLineEdit* bundleIDTextField_;
  QPushButton* cancelButton_;
  QPushButton* addButton_;
  QLabel* appNameLabel_;
  BundleIDDragDropImageView* bundleIDView_;
  QLabel* messageLabel_;
  // The id the user was told already has a script; Add again for it ends the sheet.
  QString existingScriptID_;
  // The name of the application the well last gave; an id typed over its id corrects that one.
  QString droppedName_;
};

}  // namespace quillet
