#include "notewindow/QuilletTextViewController.h"

#include <QFileInfo>

#include "notewindow/ButtonBarView.h"
#include "notewindow/CustomTextView.h"
#include "notewindow/LinkDetector.h"
#include "notewindow/NoteFileLoader.h"
#include "notewindow/PendingNoteTexts.h"
#include "notewindow/QLButton.h"
#include "notewindow/ThemeManager.h"
#include "platform/appkit/Color.h"
#include "platform/foundation/CanonicalString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "platform/text/RTFD.h"
#include "platform/text/RTFReader.h"
#include "store/App.h"
#include "store/AppIconProvider.h"
#include "store/AppNameProvider.h"
#include "store/DocumentIconProvider.h"
#include "store/NoteContext.h"
#include "store/PreferencesManager.h"
#include "store/Quillet.h"
#include "store/QuilletManager.h"
#include "store/QuilletsSearchController.h"
#include "store/RTFFileManager.h"

namespace quillet {
namespace {

constexpr int kIconSize = 32;

// Two notes are the same when both ids match canonically, so an accented letter stored as one code
// point equals the same letter stored as base plus accent.
bool samePair(const Quillet& a, const Quillet& b) {
  return canonicallyEqual(a.appBundleID(), b.appBundleID()) && canonicallyEqual(a.docID(), b.docID());
}

bool samePair(const std::pair<QString, QString>& pair, const QString& bundleID, const QString& docID) {
  return canonicallyEqual(pair.first, bundleID) && canonicallyEqual(pair.second, docID);
}

}  // namespace

QuilletTextViewController::QuilletTextViewController(NotificationCenter& center) : center_(center) {
  PendingNoteTexts& pending = PendingNoteTexts::shared();
  connect(&pending, &PendingNoteTexts::saved, this,
          [this](const QString& bundleID, const QString& docID) { handlePendingSaved(bundleID, docID); });
  connect(&pending, &PendingNoteTexts::changed, this, [this](const QString& bundleID, const QString& docID) {
    if (shows(bundleID, docID)) updateStatus();
  });
}

// Qt ends the signal connections that have this object as their context, but the notification
// centre's handlers capture this and have to be removed by hand.
QuilletTextViewController::~QuilletTextViewController() { center_.removeObserver(this); }

// ---- Fields that do work when set

void QuilletTextViewController::setIsForBrowser(bool forBrowser) {
  isForBrowser_ = forBrowser;
  // Removing before adding means that setting true twice still registers each handler once, and
  // setting false leaves neither.
  center_.removeObserver(this, QString::fromLatin1(Notifications::SelectedAppChanged));
  center_.removeObserver(this, QString::fromLatin1(Notifications::SelectedDocChanged));
  if (!forBrowser) return;
  center_.addObserver(QString::fromLatin1(Notifications::SelectedAppChanged), this,
                      [this](const Notification& n) { handleAppChanged(n); });
  center_.addObserver(QString::fromLatin1(Notifications::SelectedDocChanged), this,
                      [this](const Notification& n) { handleDocChanged(n); });
}

void QuilletTextViewController::setButtonBarView(ButtonBarView* bar) {
  buttonBarView_ = bar;
  if (!bar) {
    setFormatButtons(nullptr, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  setFormatButtons(bar->boldButton(), bar->italicButton(), bar->bulletListButton(), bar->numberListButton(),
                   bar->taskListButton());
}

void QuilletTextViewController::setFormatButtons(QLButton* bold, QLButton* italic, QLButton* bullet,
                                                 QLButton* numbered, QLButton* todo) {
  boldButton_ = bold;
  italicButton_ = italic;
  bulletListButton_ = bullet;
  numberedListButton_ = numbered;
  todoListButton_ = todo;
}

void QuilletTextViewController::setNoteTextView(CustomTextView* view) {
  // The old view's connections go first. Left in place, an edit in the old view would run
  // textDidChange(), which saves the text of the new one.
  for (const auto& connection : viewConnections_) disconnect(connection);
  viewConnections_.clear();
  noteTextView_ = view;
  if (view) {
    viewConnections_ << connect(view, &CustomTextView::textDidChange, this, [this] { textDidChange(); })
                     << connect(view, &CustomTextView::selectionDidChange, this, [this] { updateUIForSelectionChange(); })
                     << connect(view, &CustomTextView::typingAttributesDidChange, this,
                                [this] { updateUIForTypingAttributes(); });
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    view->setLinkTextColor(Color::withNetHex(kLinkColor));
    view->setUndoRedoEnabled(true);
  }
  registerForNotifications();
  textProcessor_.setTextView(view);
}

void QuilletTextViewController::setCurrentNote(std::shared_ptr<Quillet> note) {
  const bool keepUndo = emptiedByUser_ && !note;
  // Leaving a note whose text is pending tries once more to save it.
  if (currentNote_ && currentNote_ != note && !currentNote_->isInvalidated()) {
    PendingNoteTexts& pending = PendingNoteTexts::shared();
    const QString bundleID = currentNote_->appBundleID(), docID = currentNote_->docID();
    if (pending.isPending(bundleID, docID)) pending.retry(bundleID, docID);
  }
  // A note made from what was just typed shows that same text.
  const bool madeFromTyping = note && !currentNote_ && !isForBrowser_ && noteTextView_ && noteTextView_->length() > 0;
  if (madeFromTyping) shownNote_ = NotePair(note->appBundleID(), note->docID());
  // After failed attempts, the editor holds newer text than any file or pending copy.
  const bool typedWhileUncreated =
      madeFromTyping && uncreatedPair_ && samePair(*uncreatedPair_, note->appBundleID(), note->docID());
  uncreatedPair_.reset();
  currentNote_ = std::move(note);
  if (currentNote_ && typedWhileUncreated) {
    readOnly_ = false;
    readOnlyReason_.clear();
    const std::optional<QString> path = filePathOf(*currentNote_);
    if (path) loadedVersion_ = NoteFileLoader::versionOf(*path);
    enableUI();
    showLabelsFor(*currentNote_);
    save(currentNote_);
    updateStatus();
    return;
  }
  if (currentNote_) {
    reloadCurrentNote();
    if (isForBrowser_) enableUI();
    return;
  }
  readOnly_ = false;
  readOnlyReason_.clear();
  loadedVersion_.reset();
  shownNote_.reset();
  updateStatus();
  if (isForBrowser_) {
    if (noteTextView_) noteTextView_->setAttributedString({});
    clearLabels();
    disableUI();
    return;
  }
  if (!noteTextView_) return;
  if (keepUndo && noteTextView_->length() == 0) {
    // The text is already empty; only what is typed next changes, so undo can bring the note back.
    noteTextView_->setTypingAttributes(seedAttributes());
  } else {
    noteTextView_->setAttributedString(ThemeManager::shared().currentTheme().seedStringWith(seedAttributes().font));
    noteTextView_->setTypingAttributes(seedAttributes());
  }
  if (!noteTextView_->isHidden()) noteTextView_->setEditable(true);
}

TextAttributes QuilletTextViewController::seedAttributes() const {
  const PreferencesManager& preferences = PreferencesManager::shared();
  const Font font = Font::named(preferences.defaultFontName(), preferences.defaultFontSize());
  // An empty family is taken to mean that the preferred font was not found. The attributes then
  // carry the theme's text colour and no font.
  return ThemeManager::shared().currentTheme().seedAttributes(font.family.isEmpty() ? std::nullopt
                                                                                     : std::optional<Font>(font));
}

// ---- Observers

void QuilletTextViewController::registerForNotifications() {
  // Every assignment of a text view registers; once is enough to hear each notification once.
  static const char* const names[] = {Notifications::QuilletDeleted, Notifications::QuilletTextChanged,
                                      PreferencesManager::Notifications::DefaultFontChanged,
                                      PreferencesManager::Notifications::DefaultFontSizeChanged};
  for (const char* name : names) center_.removeObserver(this, QString::fromLatin1(name));
  center_.addObserver(QString::fromLatin1(Notifications::QuilletDeleted), this,
                      [this](const Notification& n) { handleNoteDeletion(n); });
  center_.addObserver(QString::fromLatin1(Notifications::QuilletTextChanged), this,
                      [this](const Notification& n) { handleTextChangedWithNotif(n); });
  center_.addObserver(QString::fromLatin1(PreferencesManager::Notifications::DefaultFontChanged), this,
                      [this](const Notification&) { handleDefaultFontChanged(); });
  center_.addObserver(QString::fromLatin1(PreferencesManager::Notifications::DefaultFontSizeChanged), this,
                      [this](const Notification&) { handleDefaultFontSizeChanged(); });
}

// ---- Enabled state

void QuilletTextViewController::setButtonsEnabled(bool enabled) {
  for (QLButton* button : {boldButton_.data(), italicButton_.data(), bulletListButton_.data(),
                           numberedListButton_.data(), todoListButton_.data()}) {
    if (button) button->setEnabled(enabled);
  }
}

void QuilletTextViewController::enableUI() {
  if (noteTextView_) {
    noteTextView_->show();
    // Showing the editor again after a context change must not unlock a note whose file could not
    // be read whole.
    noteTextView_->setEditable(!readOnly_);
  }
  setButtonsEnabled(true);
}

// Hiding matters beyond looks: setCurrentNote() reads the hidden state to decide whether an empty
// editor may be typed into.
void QuilletTextViewController::disableUI() {
  if (noteTextView_) {
    noteTextView_->hide();
    noteTextView_->setEditable(false);
  }
  setButtonsEnabled(false);
}

// ---- Loading

std::optional<QString> QuilletTextViewController::filePathOf(const Quillet& note) const {
  const std::optional<QUrl> url = RTFFileManager::shared().fileURLFor(note.appBundleID(), note.docID());
  if (!url) return std::nullopt;
  return url->toLocalFile();
}

void QuilletTextViewController::reloadCurrentNote() {
  readOnly_ = false;
  readOnlyReason_.clear();
  readOnlyDetail_.clear();
  loadedVersion_.reset();
  if (!currentNote_ || currentNote_->isInvalidated()) {
    if (noteTextView_) noteTextView_->setAttributedString({});
    shownNote_.reset();
    clearLabels();
    updateStatus();
    return;
  }
  const std::pair<QString, QString> pair(currentNote_->appBundleID(), currentNote_->docID());
  std::vector<TextRange> selection;
  if (noteTextView_ && shownNote_ == pair) selection = noteTextView_->selectedRanges();
  shownNote_ = pair;
  enableUI();
  const std::optional<QString> path = filePathOf(*currentNote_);
  QLOG_INFO("url is {}", path.value_or(QStringLiteral("(none)")));
  if (!noteTextView_) return;

  const QLTheme& theme = ThemeManager::shared().currentTheme();
  const QColor color = isForBrowser_ ? QColor(Qt::black) : theme.textColor;
  // What was typed and could not be saved yet is the note's newest text, not the file's.
  if (const auto pendingText = PendingNoteTexts::shared().textFor(pair.first, pair.second)) {
    noteTextView_->setAttributedString(*pendingText);
    noteTextView_->setTextColor(color);
    noteTextView_->setEditable(true);
    if (!selection.empty()) noteTextView_->setSelectedRanges(selection);
    if (path) loadedVersion_ = NoteFileLoader::versionOf(*path);
    showLabelsFor(*currentNote_);
    updateStatus();
    return;
  }

  NoteFileLoader::Loaded loaded = NoteFileLoader::load(path);
  noteTextView_->setAttributedString(loaded.text);
  // Not written yet: an empty note that the next save creates.
  if (loaded.missing) noteTextView_->setTypingAttributes(seedAttributes());
  readOnly_ = loaded.readOnly;
  readOnlyReason_ = loaded.reason;
  readOnlyDetail_ = loaded.detail;
  noteTextView_->setTextColor(color);
  noteTextView_->setEditable(!readOnly_);
  if (!selection.empty()) noteTextView_->setSelectedRanges(selection);
  if (path) loadedVersion_ = NoteFileLoader::versionOf(*path);
  showLabelsFor(*currentNote_);
  updateStatus();
}

void QuilletTextViewController::showLabelsFor(const Quillet& note) {
  // Equal ids mark an application's own note, which shows the application's icon and display name.
  // Other notes show the document's icon and the document id.
  const bool appNote = note.appBundleID() == note.docID();
  if (noteIconImageView_) {
    const QIcon icon = appNote ? AppIconProvider::iconImagefor(note.appBundleID())
                               : DocumentIconProvider::iconImageForDocumentPath(note.docID(), note.appBundleID());
    noteIconImageView_->setPixmap(icon.pixmap(kIconSize, kIconSize));
  }
  if (noteTitleLabel_) {
    noteTitleLabel_->setText(appNote ? AppNameProvider::displayNameForBundleID(note.appBundleID()) : note.docID());
    noteTitleLabel_->setToolTip(appNote ? note.appBundleID() : note.docID());
  }
}

void QuilletTextViewController::clearLabels() {
  if (noteTitleLabel_) noteTitleLabel_->clear();
  if (noteIconImageView_) noteIconImageView_->clear();
}

// ---- Saving

void QuilletTextViewController::textDidChange() {
  // With no note yet, a change in the note window asks for one. The answer arrives through
  // setCurrentNote() on success or keepUncreatedText() on failure, and after a failure the next
  // change asks again.
  if (!currentNote_) {
    if (isForBrowser_) return;
    if (uncreatedPair_ && noteTextView_ && noteTextView_->length() == 0) {
      // Emptied before its note could be made: there is nothing left to keep or create.
      PendingNoteTexts::shared().discard(uncreatedPair_->first, uncreatedPair_->second);
      uncreatedPair_.reset();
      updateStatus();
      return;
    }
    QLOG_INFO("posting should create");
    if (noteTextView_) {
      center_.post(QString::fromLatin1(Notifications::ShouldCreateNewQuillet), noteTextView_->attributedString());
    } else {
      center_.post(QString::fromLatin1(Notifications::ShouldCreateNewQuillet));
    }
    return;
  }
  // Held separately because save() and the handlers of the posts below may change currentNote_.
  // The comparison further down makes sure that only the note this edit belonged to is deleted.
  const std::shared_ptr<Quillet> note = currentNote_;
  save(note);
  if (currentNote_) {
    // The event names the sending view so that this editor can ignore it while others showing the
    // same pair reload. It follows the save because they read the stored or pending text.
    center_.post(QString::fromLatin1(Notifications::QuilletTextChanged),
                 TextChangeEvent{noteTextView_.data(), currentNote_});
  }
  if (noteTextView_ && noteTextView_->length() == 0 && !isForBrowser_ && currentNote_ == note) {
    // Only while the deletion this editor asked for runs: a later change of note clears the history.
    emptiedByUser_ = true;
    center_.post(QString::fromLatin1(Notifications::ShouldDeleteQuillet), note);
    // Lowered as soon as the post returns, so the flag covers only the handlers that run inside
    // it.
    emptiedByUser_ = false;
  }
}

void QuilletTextViewController::save(const std::shared_ptr<Quillet>& note) {
  if (!noteTextView_) return;
  const std::optional<QString> path = filePathOf(*note);
  if (!path) {
    QLOG_ERROR("the note of ({}, {}) has no file it can be written to", note->appBundleID(), note->docID());
    return;
  }
  if (readOnly_) {
    QLOG_ERROR("not saving {}: it could not be read whole", *path);
    return;
  }
  if (loadedVersion_ && NoteFileLoader::changedSince(*path, *loadedVersion_)) {
    QLOG_ERROR("{} was changed by another program; showing its text instead of overwriting it", *path);
    reloadCurrentNote();
    return;
  }
  AttributedString text = noteTextView_->attributedString();
  if (LinkDetector::applyLinks(text) && noteTextView_->shouldChangeTextInRange({0, text.length()}, std::nullopt)) {
    // Only attributes change; the characters, and so the selection, stay as they are.
    const auto selection = noteTextView_->selectedRanges();
    for (const auto& run : text.runs()) {
      if (noteTextView_->attributedSubstring(run.range) == text.substring(run.range)) continue;
      noteTextView_->beginEditing();
      noteTextView_->replaceCharactersInRange(run.range, text.substring(run.range));
      noteTextView_->endEditing();
    }
    noteTextView_->setSelectedRanges(selection);
  }
  QString error;
  if (!PendingNoteTexts::shared().save(note->appBundleID(), note->docID(), *path, text, &error)) {
    QLOG_ERROR("could not save {}: {}; the text stays in the editor and is tried again", *path, error);
    return;
  }
  // Our own write: members it left as they were need not be read again.
  loadedVersion_ = NoteFileLoader::versionOf(*path, loadedVersion_ ? &*loadedVersion_ : nullptr);
}

// ---- Texts not saved yet

std::optional<QuilletTextViewController::NotePair> QuilletTextViewController::shownPair() const {
  // The current note's pair comes first, then the pair whose creation failed. An empty editor that
  // has neither gives no pair, and so counts as neither showing nor unsaved.
  if (currentNote_) return NotePair(currentNote_->appBundleID(), currentNote_->docID());
  return uncreatedPair_;
}

bool QuilletTextViewController::shows(const QString& bundleID, const QString& docID) const {
  const std::optional<NotePair> pair = shownPair();
  return pair && samePair(*pair, bundleID, docID);
}

bool QuilletTextViewController::isUnsaved() const {
  const std::optional<NotePair> pair = shownPair();
  return pair && PendingNoteTexts::shared().isPending(pair->first, pair->second);
}

// Called when the note for the typed text could not be made. The text stays in the view, and a
// copy goes to the pending texts if the pair can have a file at all.
void QuilletTextViewController::keepUncreatedText(const QString& bundleID, const QString& docID) {
  if (currentNote_ || !noteTextView_) return;
  // Remembered even for a pair that can have no file, so that updateStatus() can say the text
  // cannot be saved and emptying the editor can clear that message.
  uncreatedPair_ = NotePair(bundleID, docID);
  // A document id that can have no note file never gets a note: retrying it would only repeat
  // the refusal, so its text stays in the editor alone.
  if (RTFFileManager::shared().fileURLFor(bundleID, docID)) {
    PendingNoteTexts::shared().keepUncreated(bundleID, docID, noteTextView_->attributedString());
  }
  updateStatus();
}

// Brings back text typed for a pair whose note could not be made, after the editor has been
// emptied for that pair. One more attempt to save comes first; only if it fails is the pending
// copy put into the view.
void QuilletTextViewController::showPendingTextOf(const QString& bundleID, const QString& docID) {
  if (currentNote_ || isForBrowser_ || !noteTextView_) return;
  PendingNoteTexts& pending = PendingNoteTexts::shared();
  if (!pending.isPending(bundleID, docID)) return;
  if (pending.retry(bundleID, docID)) {
    // The retry stored the text, so the note is loaded from the store like any other.
    if (const auto note = QuilletManager::shared().noteFor(bundleID, docID)) setCurrentNote(note);
    return;
  }
  const std::optional<AttributedString> text = pending.textFor(bundleID, docID);
  if (!text) return;
  noteTextView_->setAttributedString(*text);
  noteTextView_->setTextColor(ThemeManager::shared().currentTheme().textColor);
  // Ties the view's text to the pair. The status then reports it as unsaved, and a note made later
  // for this pair takes over the editor's text instead of reloading.
  uncreatedPair_ = NotePair(bundleID, docID);
  updateStatus();
}

void QuilletTextViewController::handlePendingSaved(const QString& bundleID, const QString& docID) {
  if (!shows(bundleID, docID)) return;
  if (currentNote_) {
    // Written by a retry: the file is this editor's text, not another program's.
    if (const std::optional<QString> path = filePathOf(*currentNote_)) {
      loadedVersion_ = NoteFileLoader::versionOf(*path, loadedVersion_ ? &*loadedVersion_ : nullptr);
    }
    updateStatus();
    return;
  }
  // A retry made the note this editor could not create: it is the note shown from now on.
  if (const auto note = QuilletManager::shared().noteFor(bundleID, docID)) setCurrentNote(note);
}

void QuilletTextViewController::setStatusLabel(QLabel* label) {
  statusLabel_ = label;
  // A new label gets the present state at once instead of waiting for the next change.
  updateStatus();
}

// Shows one message at most, in order of weight: the read-only reason, then a text waiting to be
// saved, then a text that has no file to go to. The tooltip carries the detail of the first two.
void QuilletTextViewController::updateStatus() {
  if (!statusLabel_) return;
  QString text, detail;
  if (readOnly_) {
    text = readOnlyReason_;
    detail = readOnlyDetail_;
  } else if (isUnsaved()) {
    text = QString::fromUtf8(StatusTexts::NotSaved);
    // isUnsaved() has just returned true, which it does only when there is a pair, so the
    // dereference holds.
    const NotePair pair = *shownPair();
    detail = PendingNoteTexts::shared().errorFor(pair.first, pair.second);
  } else if (!currentNote_ && uncreatedPair_) {
    text = QString::fromUtf8(StatusTexts::CannotSave);
  }
  statusLabel_->setText(text);
  statusLabel_->setToolTip(detail);
  // A hidden label takes no room in the layout, so an ordinary saved note shows no gap.
  statusLabel_->setVisible(!text.isEmpty());
}

// ---- Format state

void QuilletTextViewController::updateUIForSelectionChange() {
  if (!noteTextView_) return;
  const TextRange selection = noteTextView_->selectedRange();
  // In a text of 5 characters, locations 0 to 4 lie on a character and are examined. At 5, or in
  // an empty text, the buttons keep their last state.
  if (selection.location >= noteTextView_->length()) return;
  // The whole line is searched for list markers, so the list buttons react wherever in the line
  // the caret stands.
  const AttributedString line = noteTextView_->attributedSubstring(noteTextView_->lineRangeForRange(selection));
  const auto set = [](QLButton* button, bool on) {
    if (button) button->setIsActivated(on);
  };
  set(bulletListButton_, textProcessor_.rangeOfBullet(line).location != TextProcessor::NSNotFound);
  set(todoListButton_, textProcessor_.rangeOfCheckedBox(line).location != TextProcessor::NSNotFound ||
                           textProcessor_.rangeOfUncheckedBox(line).location != TextProcessor::NSNotFound);
  set(numberedListButton_, textProcessor_.hasLineNumber(line));
}

void QuilletTextViewController::updateUIForTypingAttributes() {
  if (!noteTextView_) return;
  const std::optional<Font>& font = noteTextView_->typingAttributes().font;
  // Without a font there is nothing to tell bold or italic from, and both buttons keep their last
  // state.
  if (!font) return;
  if (boldButton_) boldButton_->setIsActivated(font->isBold());
  if (italicButton_) italicButton_->setIsActivated(font->isItalic());
}

// ---- Following the rest of the application

void QuilletTextViewController::handleNoteDeletion(const Notification& notification) {
  const NoteContext* context = notification.objectAs<NoteContext>();
  if (!context || !currentNote_) return;
  // Testing for invalidation first means that the ids of an invalidated note are not read here.
  // Such a note is dropped whichever deletion was announced.
  if (currentNote_->isInvalidated() || (context->appID == currentNote_->appBundleID() &&
                                        context->docID == currentNote_->docID())) {
    setCurrentNote(nullptr);
  }
}

void QuilletTextViewController::handleTextChangedWithNotif(const Notification& notification) {
  const TextChangeEvent* event = notification.objectAs<TextChangeEvent>();
  // The editor hears its own change as well. Reloading on it would replace the text under the
  // user's hands.
  if (!event || event->textView == noteTextView_.data()) return;
  if (currentNote_ && event->note && samePair(*currentNote_, *event->note)) reloadCurrentNote();
}

void QuilletTextViewController::handleAppChanged(const Notification& notification) {
  const App* app = notification.objectAs<App>();
  // A notification without an application means that none is selected, so the editor is cleared.
  if (!app) {
    setCurrentNote(nullptr);
    return;
  }
  QuilletManager& manager = QuilletManager::shared();
  QuilletsSearchController& search = manager.searchController();
  if (search.isSearching()) {
    // During a search the application's note is shown only if at least one result belongs to that
    // application. A matching document note is enough; the application note itself need not be
    // among the results.
    bool listed = false;
    for (const auto& result : search.results()) listed = listed || canonicallyEqual(result->appBundleID(), app->bundleID);
    setCurrentNote(listed ? manager.appNoteForApp(app->bundleID) : nullptr);
  } else {
    setCurrentNote(manager.appNoteForApp(app->bundleID));
  }
}

void QuilletTextViewController::handleDocChanged(const Notification& notification) {
  const auto* note = notification.objectAs<std::shared_ptr<Quillet>>();
  // A missing or empty payload clears the editor.
  setCurrentNote(note ? *note : nullptr);
}

void QuilletTextViewController::handleDefaultFontChanged() {
  if (!noteTextView_) return;
  TextAttributes typing = noteTextView_->typingAttributes();
  if (!typing.font) return;
  // Only the typeface follows the preference: someone typing at 14 points goes on at 14 in the new
  // font. Only the typing attributes are set here, so the change concerns what is typed next.
  const Font font = Font::named(PreferencesManager::shared().defaultFontName(), typing.font->pointSize);
  // A font name that cannot be resolved leaves the present typing font in place.
  if (font.family.isEmpty()) return;
  typing.font = font;
  noteTextView_->setTypingAttributes(typing);
}

void QuilletTextViewController::handleDefaultFontSizeChanged() {
  if (!noteTextView_) return;
  TextAttributes typing = noteTextView_->typingAttributes();
  if (!typing.font) return;
  // The counterpart of the font change: the typeface in use stays and only the size is replaced.
  typing.font = typing.font->withSize(PreferencesManager::shared().defaultFontSize());
  noteTextView_->setTypingAttributes(typing);
}

}  // namespace quillet
