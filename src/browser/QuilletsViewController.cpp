#include "browser/QuilletsViewController.h"

#include "widgets/TabPane.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "browser/QuilletsAppTableViewController.h"
#include "browser/QuilletsDocTableViewController.h"
#include "notewindow/CustomTextView.h"
#include "notewindow/QLButton.h"
#include "notewindow/QuilletTextViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "store/QuilletManager.h"
#include "store/QuilletsSearchController.h"
#include "widgets/DeletableTableView.h"

namespace quillet {
namespace {

// The browser's format buttons are drawn from a glyph, in black on the white pane.
QImage glyphImage(const QString& glyph, bool bold, bool italic) {
  // At a pixel ratio of 2 the 36 by 36 pixels measure 18 by 18 in painter coordinates, which is
  // why the text rectangle is 18 wide and the glyph stays sharp on dense screens. The ratio is set
  // before the painter starts so that it draws at that scale, and the fill is needed because a new
  // QImage holds uninitialised pixels.
  QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QFont font = painter.font();
  font.setPixelSize(14);
  font.setBold(bold);
  font.setItalic(italic);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter, glyph);
  return image;
}

}  // namespace

QuilletsViewController::QuilletsViewController(QWidget* parent)
    : QuilletsViewController(QuilletManager::shared(), NotificationCenter::defaultCenter(), parent) {}

QuilletsViewController::QuilletsViewController(QuilletManager& manager, NotificationCenter& center, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      manager_(manager),
      center_(center),
      appsTableViewController_(new QuilletsAppTableViewController(manager, center, this)),
      docsTableViewController_(new QuilletsDocTableViewController(manager, center, this)) {
  setWindowTitle(QStringLiteral("Quillets"));
  styleTabPane(*this, *this);

  center_.addObserver(QLatin1String(QuilletsDocTableViewController::Notifications::SelectApps), this,
                      [this](const Notification&) { handleSelectApps(); });
  center_.addObserver(QLatin1String(QuilletsAppTableViewController::Notifications::SelectDocs), this,
                      [this](const Notification&) { handleSelectDocs(); });
  center_.addObserver(QLatin1String(QuilletsDocTableViewController::Notifications::SelectTextView), this,
                      [this](const Notification&) { handleSelectTextView(); });
  center_.addObserver(QLatin1String(QuilletsAppTableViewController::Notifications::AppsReloaded), this,
                      [this](const Notification&) { handleAppsReloaded(); });

  // Made after the two lists, so that a new application selection empties the document list
  // (which announces that no document is selected) before the editor shows the application note.
  noteTextViewController_ = std::make_unique<QuilletTextViewController>(center);
  addWidget(makeEditorPane());
  noteTextViewController_->disableUI();
  noteTextViewController_->setIsForBrowser(true);
  // The lists have stretch 0 and the editor 1, so room gained by widening the window goes to the
  // editor.
  setStretchFactor(0, 0);
  setStretchFactor(1, 0);
  setStretchFactor(2, 1);
}

QuilletsViewController::~QuilletsViewController() {
  // Has to come before the reset: handleAppsReloaded() uses the editor pointer, which is null from
  // the reset on, so a notification posted while the editor saves must not reach it.
  center_.removeObserver(this);
  // The editor saves and lets go of its views while they still exist.
  noteTextViewController_.reset();
}

QWidget* QuilletsViewController::makeEditorPane() {
  auto* pane = new QWidget;
  auto* icon = new QLabel(pane);
  icon->setFixedSize(16, 16);
  noteTitleLabel_ = new QLabel(pane);
  auto* status = new QLabel(pane);
  status->setStyleSheet(QStringLiteral("color: #B00020;"));
  status->setWordWrap(true);
  noteTextView_ = new CustomTextView(pane);

  QLButton* buttons[5];
  // The order of this table is binding: the click connections and setFormatButtons() below address
  // the buttons by the same index, so a new or moved entry has to be changed in all three places.
  // The glyphs are read as UTF-8 because the bullet and the box are not ASCII.
  const struct {
    const char* glyph;
    bool bold, italic;
    const char* tip;
  } looks[5] = {{"B", true, false, "Bold"}, {"I", false, true, "Italic"}, {"•", false, false, "Bulleted List"},
                {"1.", false, false, "Numbered List"}, {"☐", false, false, "Task List"}};
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 4, 6, 4);
  bar->addWidget(icon);
  bar->addWidget(noteTitleLabel_, 1);
  for (int i = 0; i < 5; ++i) {
    buttons[i] = new QLButton(pane);
    buttons[i]->setImage(glyphImage(QString::fromUtf8(looks[i].glyph), looks[i].bold, looks[i].italic));
    buttons[i]->setToolTip(QString::fromUtf8(looks[i].tip));
    buttons[i]->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(buttons[i]);
  }
  // Taken as a raw pointer, and captured as such by the click handlers, so the controller must
  // already be made when this method runs. The destructor resets the controller while the buttons
  // still exist, but no click is handled between that and their own destruction.
  QuilletTextViewController* editor = noteTextViewController_.get();
  connect(buttons[0], &QLButton::clicked, pane, [editor] { editor->boldClicked(); });
  connect(buttons[1], &QLButton::clicked, pane, [editor] { editor->italicClicked(); });
  connect(buttons[2], &QLButton::clicked, pane, [editor] { editor->bulletListClicked(); });
  connect(buttons[3], &QLButton::clicked, pane, [editor] { editor->numberedListClicked(); });
  connect(buttons[4], &QLButton::clicked, pane, [editor] { editor->todoListClicked(); });

  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(bar);
  layout->addWidget(status);
  layout->addWidget(noteTextView_, 1);

  editor->setNoteTitleLabel(noteTitleLabel_);
  editor->setNoteIconImageView(icon);
  editor->setStatusLabel(status);
  editor->setFormatButtons(buttons[0], buttons[1], buttons[2], buttons[3], buttons[4]);
  editor->setNoteTextView(noteTextView_);
  return pane;
}

void QuilletsViewController::setSearchField(QLineEdit* field) {
  // Without a field no search is passed either, and install() then only takes the menu off the old
  // field.
  searchMenu_.install(field, field ? &manager_.searchController() : nullptr);
}

void QuilletsViewController::moveDidvdersToDefaultPosition() {
  // The sizes exclude the handles. With a width of 900 and handles of 5, the panes get 150, 145
  // and 595, which puts the handles at 150 and 300 and adds up to 900 with both of them. In a
  // narrower widget the total is raised to at least 311, which leaves the editor 6: a size of 0
  // would collapse its pane.
  const int total = std::max(width(), kSecondDivider + 2 * handleWidth() + 1);
  setSizes({kFirstDivider, kSecondDivider - kFirstDivider - handleWidth(), total - kSecondDivider - handleWidth()});
}

void QuilletsViewController::handleSelectApps() {
  // The table gets the focus before its first row is selected, so the arrow keys go on from that
  // row.
  appsTableViewController_->appsTableView()->setFocus(Qt::OtherFocusReason);
  appsTableViewController_->selectFirstApp();
}

void QuilletsViewController::handleSelectDocs() {
  docsTableViewController_->docsTableView()->setFocus(Qt::OtherFocusReason);
  docsTableViewController_->selectFirstDoc();
}

void QuilletsViewController::handleSelectTextView() {
  if (noteTextView_ && noteTextView_->window()) noteTextView_->setFocus(Qt::OtherFocusReason);
}

void QuilletsViewController::handleAppsReloaded() {
  appsTableViewController_->appsTableView()->selectRowAlone(-1);
  // The editor is emptied by a direct call, so this does not depend on the table announcing a
  // change when no row was selected.
  noteTextViewController_->setCurrentNote(nullptr);
}

void QuilletsViewController::showEvent(QShowEvent* event) {
  QSplitter::showEvent(event);
  // Each show made by the program puts the dividers back, also after the user has dragged them; a
  // restore by the window system leaves them where they are.
  if (!event->spontaneous()) moveDidvdersToDefaultPosition();
}

}  // namespace quillet
