#include "notewindow/QuilletController.h"

#include <QMenu>

#include "context/ContextObserver.h"
#include "notewindow/ButtonBarView.h"
#include "notewindow/CustomTextView.h"
#include "notewindow/QuilletView.h"
#include "notewindow/TitleView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "store/PreferencesManager.h"
#include "store/Quillet.h"
#include "store/QuilletManager.h"

namespace quillet {
namespace {

NoteContext currentContext() { return ContextObserver::shared().currentContext(); }

}  // namespace

QuilletController::QuilletController(NotificationCenter& center,
                                     std::unique_ptr<NoteSettingsMenu> settingsMenuController)
    : center_(center),
      textViewController_(std::make_unique<QuilletTextViewController>(center)),
      settingsMenuController_(std::move(settingsMenuController)) {
  const auto on = [this](const char* name, auto handler) {
    center_.addObserver(QString::fromLatin1(name), this, handler);
  };
  using Editor = QuilletTextViewController::Notifications;
  on(TitleView::Notifications::AppModeEntered, [this](const Notification&) { handleAppMode(); });
  on(TitleView::Notifications::DocModeEntered, [this](const Notification&) { handleDocMode(); });
  on(Editor::ShouldCreateNewQuillet, [this](const Notification& n) { handleShouldCreateQuillet(n); });
  on(Editor::ShouldDeleteQuillet, [this](const Notification& n) { handleShouldDeleteQuillet(n); });
  on(ContextObserver::Notifications::ContextChanged, [this](const Notification&) { handleContextChanged(); });
  on(QuilletWindowController::Notifications::FirstResponderRequest, [this](const Notification&) { handleFirstResponderRequest(); });
  on(QuilletWindowController::Notifications::SwitchToAppMode, [this](const Notification&) { switchToAppMode(); });
  on(QuilletWindowController::Notifications::SwitchToDocMode, [this](const Notification&) { switchToDocMode(); });
}

QuilletController::~QuilletController() { center_.removeObserver(this); }

NoteControllerParts QuilletController::makeForNoteWindow(NotificationCenter& center,
                                                         std::unique_ptr<NoteSettingsMenu> settingsMenuController) {
  auto controller = std::make_shared<QuilletController>(center, std::move(settingsMenuController));
  QuilletController* raw = controller.get();
  return NoteControllerParts{controller, [raw](QuilletWindowContentView& content) {
                               raw->setNoteView(qobject_cast<QuilletView*>(content.noteView()));
                             }};
}

// Null detaches the text view, the status label and the format buttons. disableUI() acts on the
// text view held at that moment, so it has to follow setNoteTextView() for the new view to start
// hidden.
void QuilletController::setNoteView(QuilletView* view) {
  noteView_ = view;
  if (view && view->buttonBarView()) view->buttonBarView()->setDelegate(this);
  textViewController_->setNoteTextView(view ? view->textView() : nullptr);
  textViewController_->setStatusLabel(view ? view->titleView()->statusLabel() : nullptr);
  textViewController_->disableUI();
  textViewController_->setButtonBarView(view ? view->buttonBarView() : nullptr);
}

void QuilletController::handleContextChanged() {
  // The mode comes first because loading a note can show the editor again. Hiding it for an empty
  // application id must therefore be the last step.
  setPrefferedMode();
  if (!currentContext().appID.isEmpty()) {
    textViewController_->enableUI();
  } else {
    textViewController_->disableUI();
  }
}

void QuilletController::setPrefferedMode() {
  if (!noteView_) return;
  const NoteContext context = currentContext();
  // Both conditions are needed: an application that prefers document mode still gets its
  // application note while the context has no document id.
  const bool doc = PreferencesManager::shared().isDocModePreferred(context.appID) && !context.docID.isEmpty();
  enterMode(doc ? NoteMode::doc : NoteMode::app);
}

void QuilletController::enterMode(NoteMode mode) {
  // The strip's announcement loads the note of the mode, also of the mode it already had.
  noteView_->titleView()->setMode(mode);
}

void QuilletController::handleAppMode() {
  const QString appID = currentContext().appID;
  // An application's own note is stored with the application id in both places, as the pair
  // (appID, appID).
  showNote(QuilletManager::shared().appNoteForApp(appID), appID, appID);
}

void QuilletController::handleDocMode() {
  const NoteContext context = currentContext();
  // Another spelling of the document id (composed or decomposed accents) is the same document.
  QuilletManager& manager = QuilletManager::shared();
  showNote(QuilletManager::docNoteFor(context.docID, manager.docNotesForApp(context.appID, QuilletManager::Scope::WholeStore)),
           context.appID, context.docID);
}

void QuilletController::showNote(const std::shared_ptr<Quillet>& note, const QString& appID, const QString& docID) {
  // This has to come before the pending text is asked for: showPendingTextOf() does nothing while
  // the editor still has a current note, and setting none is what empties the view.
  textViewController_->setCurrentNote(note);
  // What was typed for this pair before its note could be made comes back with it.
  if (!note) textViewController_->showPendingTextOf(appID, docID);
  // The moment the editor holds the note of a new context: what a switch costs, read from the log.
  if (PreferencesManager::shared().debugMode()) QLOG_INFO("[Note Controller] Loaded the note of {} {}", appID, docID);
  // Posted last because showPendingTextOf() may retry the creation, succeed and leave the editor
  // with a note after all.
  postNoteStatusNotification();
}

void QuilletController::postNoteStatusNotification() {
  using Status = Notifications;
  center_.post(QString::fromLatin1(textViewController_->currentNote() ? Status::HasNote : Status::HasNoNote));
}

void QuilletController::switchToAppMode() {
  if (noteView_) enterMode(NoteMode::app);
}

void QuilletController::switchToDocMode() {
  if (noteView_) enterMode(NoteMode::doc);
}

void QuilletController::handleShouldCreateQuillet(const Notification& notification) {
  QLOG_INFO("");
  const NoteContext context = currentContext();
  QString docID = context.docID.isEmpty() ? context.appID : context.docID;
  const AttributedString* content = notification.objectAs<AttributedString>();
  if (!content) return;
  // What people jot down (a password, an address) has no place in a log: only its size goes there.
  QLOG_INFO("content is {} characters long", content->length());
  if (!noteView_) return;
  if (noteView_->titleView()->mode() == NoteMode::app) docID = context.appID;
  QuilletManager& manager = QuilletManager::shared();
  QLOG_INFO("hasNote = {}", manager.hasNoteFor(context.appID, docID, QuilletManager::Scope::WholeStore));
  std::shared_ptr<Quillet> created = manager.createNote(context.appID, docID, *content);
  if (!created) {
    // Clearing the editor now would throw away what was just typed: it stays there, pending, and
    // the next change, the retries and quitting ask again.
    QLOG_ERROR("no note could be made for ({}, {}); the text stays in the editor", context.appID, docID);
    textViewController_->keepUncreatedText(context.appID, docID);
    return;
  }
  textViewController_->setCurrentNote(created);
}

void QuilletController::handleShouldDeleteQuillet(const Notification& notification) {
  const auto* note = notification.objectAs<std::shared_ptr<Quillet>>();
  if (!note || !*note) return;
  QuilletManager::shared().deleteNote(*note);
  // When the user emptied the text, this runs inside the editor's own post, while emptiedByUser_
  // is set, so the view is not refilled and undo can still bring the text back.
  textViewController_->setCurrentNote(nullptr);
}

void QuilletController::handleFirstResponderRequest() {
  if (!noteView_) return;
  CustomTextView* text = noteView_->textView();
  QWidget* window = text ? text->window() : nullptr;
  // Focus moves only to an editable text view inside a visible window, so a read-only note or a
  // hidden editor leaves it where it was. A view that is its own window has not been placed in a
  // note window yet.
  if (!text || !text->isEditable() || !window || window == text || !window->isVisible() ||
      text->focusPolicy() == Qt::NoFocus) {
    return;
  }
  window->raise();
  window->activateWindow();
  text->setFocus(Qt::OtherFocusReason);
  // The caret goes to the end so that typing continues the note.
  text->moveToEndOfDocument();
}

void QuilletController::boldButtonClicked() { textViewController_->textProcessor().toggleBold(); }
void QuilletController::italicButtonClicked() { textViewController_->textProcessor().toggleItalic(); }
void QuilletController::bulletedListButtonClicked() { textViewController_->textProcessor().toggleBulletList(); }
void QuilletController::numberedListButtonClicked() { textViewController_->textProcessor().toggleNumberedList(); }
void QuilletController::todoListButtonClicked() { textViewController_->textProcessor().toggleTaskList(); }

void QuilletController::settingsButtonClicked() {
  if (!noteView_ || !settingsMenuController_) return;
  QLButton* button = noteView_->buttonBarView()->settingsButton();
  settingsMenuController_->settingsMenu().popup(button->mapToGlobal(QPoint(0, button->height())));
}

}  // namespace quillet
