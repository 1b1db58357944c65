/*
 * Shows the script files in a list, loads the selected one into an editor, and runs, checks,
 * saves, adds or deletes scripts. A new selection passes through mayReplaceText, which guards
 * unsaved text, then setCurrentScriptURL, which reads the file, then setCurrentScript, which sets
 * editor and buttons to match. Table rows are positions in urls_, so the list and the table must
 * be refreshed together, as applyFilter does. Added and removed scripts are reported through the
 * notification center, whose handlers fill the list anew. canSave_ marks unsaved text and decides
 * whether the user is asked.
 */
#include "scriptbrowser/ScriptBrowserWindowController.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

#include "context/ScriptManager.h"
#include "platform/appkit/WindowKeys.h"
#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "platform/scripting/ShellScriptController.h"
#include "platform/scripting/ShellScriptView.h"
#include "platform/workspace/ApplicationIdentity.h"
#include "platform/workspace/FrontmostAppSource.h"
#include "scriptbrowser/AddScriptWindowController.h"
#include "scriptbrowser/ScriptCell.h"
#include "widgets/ConfirmDeleteWindowController.h"
#include "widgets/DeletableTableView.h"
#include "widgets/SegmentedControl.h"

namespace quillet {
namespace {

// These are positions in the label list given to SegmentedControl in buildWindow; a change of
// order there must be made here too.
constexpr int kUsableSegment = 0;
constexpr int kAllSegment = 1;

ScriptBrowserWindowController::UnsavedChangesAnswer askAboutUnsavedChanges(QWidget* window, const QString& name) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Script Browser"),
                  QStringLiteral("The script for %1 has changes that are not saved.").arg(name),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
  box.setInformativeText(QStringLiteral("Do you want to save them?"));
  box.setDefaultButton(QMessageBox::Save);
  // Escape must not lose text, so it answers Cancel, which ends in the default case below.
  box.setEscapeButton(QMessageBox::Cancel);
  box.setWindowModality(Qt::WindowModal);
  switch (box.exec()) {
    case QMessageBox::Save:
      return ScriptBrowserWindowController::UnsavedChangesAnswer::save;
    case QMessageBox::Discard:
      return ScriptBrowserWindowController::UnsavedChangesAnswer::discard;
    default:
      return ScriptBrowserWindowController::UnsavedChangesAnswer::cancel;
  }
}

// A row of buttons; a null one marks where the row stretches.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  for (QPushButton* button : buttons) {
    if (button) {
      row->addWidget(button);
    } else {
      row->addStretch();
    }
  }
  return row;
}

// Widgets and rows stacked without margins; `stretched` takes the room left.
QWidget* stacked(std::initializer_list<QObject*> parts, QWidget* stretched) {
  auto* pane = new QWidget;
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  // Widgets and layouts are both QObjects, so one list can hold them in their order on screen.
  // Adding them to the pane's layout also makes the pane the parent of the widgets, including the
  // buttons inside a row.
  for (QObject* part : parts) {
    if (auto* widget = qobject_cast<QWidget*>(part)) layout->addWidget(widget, widget == stretched ? 1 : 0);
    if (auto* row = qobject_cast<QLayout*>(part)) layout->addLayout(row);
  }
  return pane;
}

}  // namespace

ScriptBrowserWindowController::ScriptBrowserWindowController(NotificationCenter& center, ScriptManager& scripts,
                                                             ScriptRunner& runner, const FrontmostAppSource& front,
                                                             const QString& shell)
    : center_(center),
      scripts_(scripts),
      front_(front),
      window_(std::make_unique<QWidget>()),
      scriptController_(new ShellScriptController(runner, shell, this)),
      unsavedChangesQuestion_(askAboutUnsavedChanges) {
  // Comes last because it uses the window and the script controller made above.
  windowDidLoad();
}

// The observers hold this pointer and must go before the object does. The window is destroyed
// after this body, along with the other members; with the filter still in place, an event sent to
// it then could reach eventFilter when part of the controller is gone.
ScriptBrowserWindowController::~ScriptBrowserWindowController() {
  center_.removeObserver(this);
  window_->removeEventFilter(this);
}

const std::optional<ShellScript>& ScriptBrowserWindowController::currentScript() const {
  return scriptController_->script();
}

void ScriptBrowserWindowController::buildWindow() {
  QWidget* window = window_.get();
  window->setWindowTitle(QStringLiteral("Script Browser"));
  window->resize(780, 520);
  // The window is a plain QWidget with no closeEvent of its own here, so the close is caught by
  // eventFilter.
  window->installEventFilter(this);
  // Closing asks about unsaved changes, whichever way it is asked for.
  WindowKeys::closeOnCtrlW(*window);

  filterSegControl_ = new SegmentedControl({QStringLiteral("&Usable"), QStringLiteral("&All")});
  scriptsTableView_ = new DeletableTableView;
  addScriptButton_ = new QPushButton(QStringLiteral("Add…"));
  deleteScriptbutton_ = new QPushButton(QStringLiteral("Delete…"));
  QWidget* listPane = stacked({filterSegControl_, scriptsTableView_, buttonRow({addScriptButton_, deleteScriptbutton_, nullptr})},
                              scriptsTableView_);

  compileButton_ = new QPushButton(QStringLiteral("Compile"));
  runButton_ = new QPushButton(QStringLiteral("Run"));
  saveButon_ = new QPushButton(QStringLiteral("Save"));
  editorView_ = new ShellScriptView;
  resultTextView_ = new QPlainTextEdit;
  resultTextView_->setReadOnly(true);
  resultTextView_->setPlaceholderText(QStringLiteral("What the script prints"));
  vertSplitView_ = new QSplitter(Qt::Vertical);
  vertSplitView_->addWidget(editorView_);
  vertSplitView_->addWidget(resultTextView_);
  vertSplitView_->setChildrenCollapsible(false);
  QWidget* editorPane = stacked({buttonRow({compileButton_, runButton_, nullptr, saveButon_}), vertSplitView_}, vertSplitView_);

  horizSplitView_ = new QSplitter(Qt::Horizontal);
  horizSplitView_->addWidget(listPane);
  horizSplitView_->addWidget(editorPane);
  horizSplitView_->setChildrenCollapsible(false);
  messageLabel_ = new QLabel;
  messageLabel_->setWordWrap(true);
  messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  messageLabel_->setStyleSheet(QStringLiteral("color: #b00020;"));
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(horizSplitView_, 1);
  layout->addWidget(messageLabel_);

  scriptsTableView_->setColumnCount(1);
  // These callbacks read urls_ when the table calls them, so a new list shows after reloadData.
  // value() gives an empty URL for a row outside the list, where at() would be an error.
  scriptsTableView_->setNumberOfRows([this] { return int(urls_.size()); });
  scriptsTableView_->setTypeSelectText([this](int row) { return ScriptCell::scriptName(urls_.value(row)); });
  scriptsTableView_->setCellFactory([this](int row, int) -> QWidget* {
    auto* cell = new ScriptCell;
    cell->setScriptURL(urls_.value(row));
    return cell;
  });
  scriptController_->setScriptView(editorView_);
  scriptController_->setResultView(resultTextView_);

  connect(filterSegControl_, &SegmentedControl::segmentClicked, this, &ScriptBrowserWindowController::applyFilter);
  connect(scriptsTableView_, &DeletableTableView::selectionDidChange, this,
          &ScriptBrowserWindowController::tableViewSelectionDidChange);
  connect(editorView_, &ShellScriptView::textDidChange, this, &ScriptBrowserWindowController::textDidChange);
  connect(runButton_, &QPushButton::clicked, this, &ScriptBrowserWindowController::runStopClicked);
  connect(compileButton_, &QPushButton::clicked, this, &ScriptBrowserWindowController::compileClicked);
  connect(saveButon_, &QPushButton::clicked, this, &ScriptBrowserWindowController::saveClicked);
  connect(addScriptButton_, &QPushButton::clicked, this, &ScriptBrowserWindowController::addScriptClicked);
  connect(deleteScriptbutton_, &QPushButton::clicked, this, &ScriptBrowserWindowController::deleteScriptClicked);
  // The title follows the run, also when a script ends by itself.
  connect(scriptController_, &ShellScriptController::scriptStateChanged, this, [this] {
    const bool running = scriptController_->scriptState() == ShellScriptController::ScriptState::running;
    runButton_->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
  });
}

void ScriptBrowserWindowController::windowDidLoad() {
  buildWindow();
  center_.addObserver(QLatin1String(ScriptManager::Notifications::ScriptAdded), this,
                      [this](const Notification&) { refreshList(); });
  center_.addObserver(QLatin1String(ScriptManager::Notifications::ScriptRemoved), this,
                      [this](const Notification&) { handleScriptRemoved(); });
  center_.addObserver(QLatin1String(AddScriptWindowController::Notifications::EndAddScriptSheet), this,
                      [this](const Notification& n) { handleEndAddScriptSheet(n); });
  // Starting from 780 by 520, this gives the list 200 and the editor side 580, and the editor 300
  // above 220 for the results.
  horizSplitView_->setSizes({200, window_->width() - 200});
  vertSplitView_->setSizes({300, window_->height() - 300});
  filterSegControl_->setSelectedSegment(kUsableSegment);
  applyFilter();
  // Buttons start enabled in Qt; this turns off those that need a script and makes the editor
  // read-only.
  setCurrentScript(std::nullopt);
}

void ScriptBrowserWindowController::showWindow() { bringToFront(*window_); }

// The selection is remembered by URL, since rows shift when the list changes: with a, b, c listed
// and b selected at row 1, the loss of a puts b at row 0. A script the new filter does not list
// ends up unselected, but stays in the editor.
void ScriptBrowserWindowController::applyFilter() {
  const int selected = scriptsTableView_->selectedRow();
  const QUrl selectedURL = selected >= 0 ? urls_.value(selected) : QUrl();
  switch (filterSegControl_->selectedSegment()) {
    case kUsableSegment:
      urls_ = scripts_.useableScriptsURLs();
      break;
    case kAllSegment:
      urls_ = scripts_.installedScriptsURLs();
      break;
    default:
      break;
  }
  {
    // The selected script stays selected where it is still listed; that is no new selection.
    const QScopedValueRollback quiet(selectingQuietly_, true);
    scriptsTableView_->reloadData();
  }
  if (!selectedURL.isEmpty()) selectQuietly(selectedURL);
}

void ScriptBrowserWindowController::refreshList() { applyFilter(); }

QString ScriptBrowserWindowController::currentName() const {
  return currentScriptURL_ ? ScriptCell::scriptName(*currentScriptURL_) : QString();
}

void ScriptBrowserWindowController::showMessage(const QString& message) { messageLabel_->setText(message); }

// The flag and the button change together here, so Save can be pressed just when mayReplaceText
// would ask.
void ScriptBrowserWindowController::setCanSave(bool canSave) {
  canSave_ = canSave;
  saveButon_->setEnabled(canSave);
}

void ScriptBrowserWindowController::tableViewSelectionDidChange() {
  // Selections made by selectQuietly and reloads of the table follow the editor and must not load
  // anything or ask.
  if (selectingQuietly_) return;
  const int row = scriptsTableView_->selectedRow();
  // Without a selection the script last loaded stays.
  if (row < 0 || row >= urls_.size()) return;
  // A copy, because the question below runs an event loop in which a notification may replace
  // urls_.
  const QUrl url = urls_.at(row);
  // Selecting the loaded script again keeps its edits. After a failed open there is no current
  // script, so selecting the same row tries the file once more.
  if (currentScript() && currentScriptURL_ == url) return;
  if (!mayReplaceText(false)) {
    // The table has already moved to the new row; it goes back to the script that is still in the
    // editor.
    selectQuietly(currentScriptURL_.value_or(QUrl()));
    return;
  }
  setCurrentScriptURL(url);
}

void ScriptBrowserWindowController::selectQuietly(const QUrl& url) {
  const QScopedValueRollback quiet(selectingQuietly_, true);
  scriptsTableView_->selectRowAlone(int(urls_.indexOf(url)));
}

bool ScriptBrowserWindowController::mayReplaceText(bool revert) {
  // With nothing unsaved the user is not asked.
  if (!canSave_) return true;
  switch (unsavedChangesQuestion_(window_.get(), currentName())) {
    case UnsavedChangesAnswer::save:
      // A failed save returns false, so the caller stops and the text is kept.
      return saveClicked();
    case UnsavedChangesAnswer::discard:
      // Closing only hides the window, so discarded text would be there again at the next opening
      // unless the file is read anew. Callers that pass false leave text and flag as they are; for
      // a new selection the next load replaces both.
      if (revert && currentScriptURL_) setCurrentScriptURL(*currentScriptURL_);
      return true;
    case UnsavedChangesAnswer::cancel:
      return false;
  }
  // Reached for a value outside the enum alone; it counts as cancel.
  return false;
}

// The URL is set first, because currentName, used for the messages and in setCurrentScript, is
// derived from it. It stays set when the open fails. On a revert `url` refers to the value inside
// currentScriptURL_ itself, so that must not be reset while `url` is still read.
void ScriptBrowserWindowController::setCurrentScriptURL(const QUrl& url) {
  currentScriptURL_ = url;
  QString error;
  std::optional<ShellScript> script = ShellScript::fromFile(url.toLocalFile(), &error);
  if (!script) {
    QLOG_ERROR("cannot open the script {}: {}", url.toLocalFile(), error);
    // Nothing of another script may stay in the editor to be saved into this one's file.
    setCurrentScript(std::nullopt);
    // A file the editor cannot take can still go, or it could only be removed outside Quillet.
    deleteScriptbutton_->setEnabled(true);
    showMessage(QStringLiteral("The script for %1 cannot be opened: %2.").arg(currentName(), error));
    return;
  }
  showMessage(QString());
  setCurrentScript(std::move(script));
}

// The one place where script, unsaved flag, read-only state and buttons are set, so that they
// agree. Loading, saving, removal and a failed open all end here.
void ScriptBrowserWindowController::setCurrentScript(std::optional<ShellScript> script) {
  // Taken before the move below, after which `script` is not to be used.
  const bool loaded = script.has_value();
  scriptController_->setScript(std::move(script));
  // Comes after setScript: should filling the editor raise textDidChange, the flag it sets is
  // cleared again here.
  setCanSave(false);
  editorView_->setReadOnly(!loaded);
  bool runnable = false;
  if (loaded) {
    const QString name = currentName();
    // A script whose name is not an installed application can be edited, saved and deleted, but
    // not compiled or run. A runnable one is compiled at once, which also covers each save, since
    // saveClicked ends here.
    runnable = !name.isEmpty() && ApplicationRegistry::shared().isInstalled(name);
    if (runnable) scriptController_->compileScript();
  } else {
    resultTextView_->clear();
  }
  runButton_->setEnabled(runnable);
  compileButton_->setEnabled(runnable);
  deleteScriptbutton_->setEnabled(loaded);
}

void ScriptBrowserWindowController::textDidChange() {
  // Typing is possible only while a script is loaded; the text has a file to go to.
  if (currentScript()) setCanSave(true);
}

void ScriptBrowserWindowController::runStopClicked() {
  switch (scriptController_->scriptState()) {
    case ShellScriptController::ScriptState::stopped:
      // When no frontmost application is known, the script runs with an empty RunningApplication.
      scriptController_->runScript(front_.frontmostApplication().value_or(RunningApplication{}));
      break;
    case ShellScriptController::ScriptState::running:
      scriptController_->stopScript();
      break;
    case ShellScriptController::ScriptState::recording:
      break;
  }
}

void ScriptBrowserWindowController::compileClicked() { scriptController_->compileScript(); }

// The text is taken from the editor once, and the same string is written and becomes the current
// script, so the two match without reading the file back. On failure canSave_ stays set, so a
// later selection or close asks again. False also means that no script was loaded.
bool ScriptBrowserWindowController::saveClicked() {
  if (!currentScript() || !currentScriptURL_) return false;
  const QString source = editorView_->source();
  const QString path = currentScriptURL_->toLocalFile();
  QString error;
  if (!ShellScript::save(path, source, &error)) {
    QLOG_ERROR("cannot save the script {}: {}", path, error);
    showMessage(QStringLiteral("The script for %1 was not saved: %2. Your changes are still in the editor.")
                    .arg(currentName(), error));
    return false;
  }
  showMessage(QString());
  setCurrentScript(ShellScript(source, path));
  return true;
}

void ScriptBrowserWindowController::addScriptClicked() {
  if (!addScriptWindowController_) {
    // Made at the first use and kept, so the sheet opens as it was left. It is a child of the
    // window and yet owned by the unique_ptr; this holds because that member is declared after
    // window_ and so destroyed before it, which takes the sheet off its parent first.
    addScriptWindowController_ = std::make_unique<AddScriptWindowController>(center_, scripts_, window_.get());
  }
  addScriptWindowController_->beginSheet(window_.get());
}

// Works on the selected row, and needs no loaded script, so a file that could not be opened can be
// deleted too.
void ScriptBrowserWindowController::deleteScriptClicked() {
  const int row = scriptsTableView_->selectedRow();
  if (row < 0 || row >= urls_.size()) return;
  const QUrl url = urls_.at(row);
  const QString name = ScriptCell::scriptName(url);
  if (name.isEmpty()) return;
  // The name comes from a file found on disk and is about to be used as an id by removeScript, so
  // one that isSafeID rejects is left to the user.
  if (!ApplicationIdentity::isSafeID(name)) {
    showMessage(QStringLiteral("\"%1\" is not a plain application id, so its script is not deleted here; "
                               "remove %2 in a file manager if it should go.")
                    .arg(name, url.toLocalFile()));
    return;
  }
  auto* sheet = new ConfirmDeleteWindowController(window_.get());
  confirmDeleteWindowController_ = sheet;
  sheet->setPromptText(QStringLiteral("script for ") + name + QStringLiteral(" ?"));
  // Name and URL are captured by value: the list may be refilled while the sheet waits for an
  // answer.
  sheet->setYesBlock([this, sheet, name, url] {
    scripts_.removeScript(name);
    // Whether the file is still there tells if the removal worked; the call's own outcome is not
    // looked at.
    if (QFileInfo::exists(url.toLocalFile())) {
      showMessage(QStringLiteral("The script for %1 could not be deleted.").arg(name));
    }
    sheet->endSheet();
  });
  sheet->setNoBlock([sheet] { sheet->endSheet(); });
  connect(sheet, &QDialog::finished, this, [this, sheet] {
    sheet->close();
    // Cleared only if it still points to this sheet, so that a later one is not forgotten.
    if (confirmDeleteWindowController_ == sheet) confirmDeleteWindowController_ = nullptr;
    // This runs inside a signal of the sheet, so it is deleted once control is back in the event
    // loop.
    sheet->deleteLater();
  });
  sheet->beginSheet(window_.get());
}

// Unsaved edits of a script whose file went are dropped without a question. currentScriptURL_
// keeps its value, yet a script added again at that URL still loads when selected, as
// tableViewSelectionDidChange also asks whether a script is loaded.
void ScriptBrowserWindowController::handleScriptRemoved() {
  refreshList();
  // Only a script whose file went leaves the editor; text of one still there is never dropped.
  if (currentScriptURL_ && !QFileInfo::exists(currentScriptURL_->toLocalFile())) setCurrentScript(std::nullopt);
}

void ScriptBrowserWindowController::handleEndAddScriptSheet(const Notification& notification) {
  if (addScriptWindowController_) addScriptWindowController_->endSheet();
  refreshList();
  // After Add the sheet names the script it added or kept; that one is shown.
  const QString added = notification.userInfo.value(QLatin1String(AddScriptWindowController::kBundleIDKey)).toString();
  if (added.isEmpty()) return;
  // Looked up after the refresh, or a new script would have no row yet. If the filter does not
  // list it, indexOf gives -1 and the selection stays.
  const int row = int(urls_.indexOf(scripts_.scriptURLFor(added)));
  // Not done quietly: the change of selection is what loads the script, after asking about unsaved
  // changes in the one before.
  if (row >= 0) scriptsTableView_->selectRowAlone(row);
}

bool ScriptBrowserWindowController::eventFilter(QObject* watched, QEvent* event) {
  // The order of the tests matters: the question comes last, so it is put for a close of this
  // window and for no other event.
  if (watched == window_.get() && event->type() == QEvent::Close && !mayReplaceText(true)) {
    // Both steps are needed: ignoring the event tells Qt that the close was refused, and returning
    // true keeps the window from handling, and so accepting, it.
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quillet
