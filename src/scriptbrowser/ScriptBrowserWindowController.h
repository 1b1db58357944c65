// Floor scriptbrowser/: the context engine's windows - the script browser, the add-script sheet.
// May include context/, widgets/, store/, platform/; beside notewindow/, which it does not include.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "platform/scripting/ShellScript.h"
#include "widgets/ConfirmDeleteWindowController.h"
#include "widgets/ShellWindowController.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QWidget;

namespace quillet {

class AddScriptWindowController;
class DeletableTableView;
class FrontmostAppSource;
class NotificationCenter;
class ScriptManager;
class ScriptRunner;
class SegmentedControl;
class ShellScriptController;
class ShellScriptView;
struct Notification;

// The window in which the retrieval scripts are listed, edited, checked, tried, added and
// deleted. Made once and kept: closing the window keeps the filter, the rows and the script in
// the editor.
//
// Nothing typed is dropped without asking: changing the script or closing the window with
// unsaved changes asks whether to save them. A script that cannot be opened or saved is said
// so in the window; a failed open leaves no script loaded (so no other file can receive its
// text), and a failed save keeps the text in the editor, still unsaved.
class ScriptBrowserWindowController : public QObject, public ShellWindowController {
  Q_OBJECT

 public:
  enum class UnsavedChangesAnswer { save, discard, cancel };
  // Asked with the window and the name of the script whose changes are unsaved.
  using UnsavedChangesQuestion = std::function<UnsavedChangesAnswer(QWidget* window, const QString& scriptName)>;

  // `shell` checks the scripts' syntax; `runner` runs them, for the application `front` last
  // saw in front of this program's windows.
  ScriptBrowserWindowController(NotificationCenter& center, ScriptManager& scripts, ScriptRunner& runner,
                                const FrontmostAppSource& front, const QString& shell);
  ~ScriptBrowserWindowController() override;
  ScriptBrowserWindowController(const ScriptBrowserWindowController&) = delete;
  ScriptBrowserWindowController& operator=(const ScriptBrowserWindowController&) = delete;

  void showWindow() override;
  // Unsaved changes are put to the user as when the window closes.
  bool mayQuit() override { return mayReplaceText(false); }

  QWidget* window() const { return window_.get(); }
  DeletableTableView* scriptsTableView() const { return scriptsTableView_; }
  ShellScriptView* editorView() const { return editorView_; }
  QPlainTextEdit* resultTextView() const { return resultTextView_; }
  QPushButton* runButton() const { return runButton_; }
  QPushButton* saveButon() const { return saveButon_; }
  QPushButton* compileButton() const { return compileButton_; }
  QPushButton* addScriptButton() const { return addScriptButton_; }
  QPushButton* deleteScriptbutton() const { return deleteScriptbutton_; }
  QSplitter* horizSplitView() const { return horizSplitView_; }
  QSplitter* vertSplitView() const { return vertSplitView_; }
  SegmentedControl* filterSegControl() const { return filterSegControl_; }
  // The line that says what went wrong; empty when nothing did.
  QLabel* messageLabel() const { return messageLabel_; }
  ShellScriptController& scriptController() const { return *scriptController_; }
  AddScriptWindowController* addScriptWindowController() const { return addScriptWindowController_.get(); }
  ConfirmDeleteWindowController* confirmDeleteWindowController() const { return confirmDeleteWindowController_; }

  const QList<QUrl>& urls() const { return urls_; }
  const std::optional<QUrl>& currentScriptURL() const { return currentScriptURL_; }
  const std::optional<ShellScript>& currentScript() const;
  bool canSave() const { return canSave_; }

  void setUnsavedChangesQuestion(UnsavedChangesQuestion question) { unsavedChangesQuestion_ = std::move(question); }

  // The controls' actions.
  void applyFilter();
  void runStopClicked();
  void compileClicked();
  // True when the text was written.
  bool saveClicked();
  void addScriptClicked();
  void deleteScriptClicked();
  void tableViewSelectionDidChange();
  void textDidChange();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void windowDidLoad();
  void buildWindow();
  void refreshList();
  void setCanSave(bool canSave);
  void setCurrentScriptURL(const QUrl& url);
  void setCurrentScript(std::optional<ShellScript> script);
  // Whether the editor's text may be replaced: asks about unsaved changes, saving them when told.
  // A discarded edit is put back to the file's text when `revert` says so.
  bool mayReplaceText(bool revert);
  // Selects the row of `url` (none when it is not listed) without loading anything.
  void selectQuietly(const QUrl& url);
  void handleScriptRemoved();
  void handleEndAddScriptSheet(const Notification& notification);
  void showMessage(const QString& message);
  QString currentName() const;

  NotificationCenter& center_;
  ScriptManager& scripts_;
  const FrontmostAppSource& front_;
  std::unique_ptr<QWidget> window_;
  ShellScriptController* scriptController_;
  std::unique_ptr<AddScriptWindowController> addScriptWindowController_;
  QPointer<ConfirmDeleteWindowController> confirmDeleteWindowController_;
  DeletableTableView* scriptsTableView_ = nullptr;
  ShellScriptView* editorView_ = nullptr;
  QPlainTextEdit* resultTextView_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QPushButton* saveButon_ = nullptr;
  QPushButton* compileButton_ = nullptr;
  QPushButton* addScriptButton_ = nullptr;
  QPushButton* deleteScriptbutton_ = nullptr;
  QSplitter* horizSplitView_ = nullptr;
  QSplitter* vertSplitView_ = nullptr;
  SegmentedControl* filterSegControl_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  bool canSave_ = false;
  QList<QUrl> urls_;
  std::optional<QUrl> currentScriptURL_;
  UnsavedChangesQuestion unsavedChangesQuestion_;
  bool selectingQuietly_ = false;
};

}  // namespace quillet
