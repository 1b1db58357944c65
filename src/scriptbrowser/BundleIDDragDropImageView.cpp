/*
 * Takes the application from a desktop file that is dropped on the well or picked in a dialog,
 * shows its icon and tells the rest of the sheet. Both ways check the file's extension first and
 * then meet in setDroppedFilePath, which reads the file. A good file replaces path, id and icon
 * together, so the three belong to the same file; a bad one goes to refuse, which changes the
 * caption alone. Painting works from image_ and message_, so a change to either needs an update().
 */
#include "scriptbrowser/BundleIDDragDropImageView.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/desktop/WorkspaceIcons.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "scriptbrowser/AddScriptWindowController.h"

namespace quillet {
namespace {

using Names = AddScriptWindowController::Notifications;

constexpr int kIconSize = 64;

// Folders that do not exist are left out. The dialog opens in the first one that does and lists
// them all in its sidebar; when none exists it keeps its own starting place.
QString chooseWithDialog(QWidget* parent, const QStringList& folders) {
  QFileDialog dialog(parent, QObject::tr("Choose an Application"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QObject::tr("Applications (*.desktop)"));
  QList<QUrl> places;
  for (const QString& folder : folders) {
    if (QFileInfo(folder).isDir()) places << QUrl::fromLocalFile(folder);
  }
  if (!places.isEmpty()) {
    dialog.setDirectory(places.first().toLocalFile());
    dialog.setSidebarUrls(places);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

BundleIDDragDropImageView::BundleIDDragDropImageView(NotificationCenter& center, const ApplicationRegistry& registry,
                                                     QWidget* parent)
    : QFrame(parent), center_(center), registry_(registry), chooser_(chooseWithDialog) {
  // Without this Qt sends the widget no drag or drop events.
  setAcceptDrops(true);
  setCursor(Qt::PointingHandCursor);
  setFrameShape(QFrame::StyledPanel);
  setToolTip(tr("Drop an application's desktop file here, or click to choose one"));
}

// URLs win over text: a drag whose first URL is a web address gives nothing, even when its text
// holds a usable path.
std::optional<QString> BundleIDDragDropImageView::firstFilePath(const QMimeData* data) {
  if (!data) return std::nullopt;
  if (data->hasUrls()) {
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
    return urls.first().toLocalFile();
  }
  if (data->hasText()) {
    // Trimming also takes the carriage return of a CRLF line end: "/a/x.desktop\r\n/b/y.desktop"
    // gives "/a/x.desktop".
    const QString first = data->text().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.startsWith(QLatin1String("file:"))) {
      const QUrl url(first);
      if (url.isLocalFile()) return url.toLocalFile();
    } else if (QDir::isAbsolutePath(first)) {
      return first;
    }
  }
  return std::nullopt;
}

// The suffix is what follows the last dot, so "org.example.App.DESKTOP" counts as "desktop". The
// file is not opened here; whether it describes an application is settled in setDroppedFilePath.
bool BundleIDDragDropImageView::checkExtension(const QMimeData* data) const {
  const auto path = firstFilePath(data);
  return path && fileTypes_.contains(QFileInfo(*path).suffix().toLower());
}

void BundleIDDragDropImageView::dragEnterEvent(QDragEnterEvent* event) {
  // Decided once as the drag comes in and kept for its moves, so that the drag's data is not read
  // again at each mouse step.
  fileTypeIsOk_ = checkExtension(event->mimeData());
  dragMoveEvent(event);
}

void BundleIDDragDropImageView::dragMoveEvent(QDragMoveEvent* event) {
  if (fileTypeIsOk_) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void BundleIDDragDropImageView::dropEvent(QDropEvent* event) {
  // Asked again: a drop may come without the drag having been looked at first.
  const auto path = firstFilePath(event->mimeData());
  if (!path || !checkExtension(event->mimeData())) {
    event->ignore();
    return;
  }
  // Copy is set whatever the source proposes: after a move the source may remove its own file.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  setDroppedFilePath(*path);
}

void BundleIDDragDropImageView::mousePressEvent(QMouseEvent* event) {
  // Taken, so that the release that makes the click comes here too.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QFrame::mousePressEvent(event);
}

void BundleIDDragDropImageView::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the well and let go outside opens nothing, as with a button.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    chooseFile();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void BundleIDDragDropImageView::chooseFile() {
  // An empty chooser counts as a cancelled dialog; calling an empty std::function would throw.
  const QString path = chooser_ ? chooser_(this, registry_.folders()) : QString();
  if (path.isEmpty()) return;  // the dialog was cancelled: the well keeps what it shows
  // Checked here as well, because setFileChooser can put in a chooser that has no name filter.
  if (!fileTypes_.contains(QFileInfo(path).suffix().toLower())) {
    refuse(tr("“%1” is not an application's desktop file.").arg(QFileInfo(path).fileName()));
    return;
  }
  setDroppedFilePath(path);
}

// Path, id and icon of the last good file stay, and nothing is posted, so observers go on with the
// application they have.
void BundleIDDragDropImageView::refuse(const QString& message) {
  QLOG_INFO("the add-script well refuses a file: {}", message);
  message_ = message;
  update();
}

// Every check comes before the first assignment, so a file refused halfway leaves no mixed state
// behind.
void BundleIDDragDropImageView::setDroppedFilePath(const QString& path) {
  if (path.isEmpty()) {
    droppedFilePath_.clear();
    droppedBundleID_.clear();
    image_ = QIcon();
    message_.clear();
    update();
    center_.post(QLatin1String(Names::BundleIDCleared));
    return;
  }
  const QString name = QFileInfo(path).fileName();
  if (!QFileInfo(path).isFile()) {
    refuse(tr("“%1” is not a file that can be read.").arg(name));
    return;
  }
  QFile file(path);
  // Opened just to learn the system's reason for a failure, which the empty result of
  // parseDesktopFile could not give. The parser takes the path, so the file is closed again before
  // it.
  if (!file.open(QIODevice::ReadOnly)) {
    refuse(tr("Cannot read “%1”: %2").arg(name, file.errorString()));
    return;
  }
  file.close();
  const QString id = registry_.desktopFileID(path);
  const std::optional<DesktopEntry> entry = ApplicationRegistry::parseDesktopFile(path, id);
  if (!entry) {
    refuse(tr("“%1” does not describe an application.").arg(name));
    return;
  }
  if (id.isEmpty()) {
    refuse(tr("“%1” gives no application id.").arg(name));
    return;
  }
  droppedFilePath_ = path;
  droppedBundleID_ = id;
  QLOG_INFO("dropped application {}", id);
  const QIcon icon = ApplicationRegistry::iconOf(*entry);
  image_ = icon.isNull() ? WorkspaceIcons::genericApplicationIcon() : icon;
  message_.clear();
  update();
  // Posted last, so that an observer that asks the well for its path or id gets the new ones.
  center_.post(QLatin1String(Names::BundleIDSet), *entry);
}

QSize BundleIDDragDropImageView::sizeHint() const { return {220, 130}; }

void BundleIDDragDropImageView::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  // With a contents rectangle of 220 by 130 at the origin, the area starts at 8,8 and is 204 by
  // 114. The icon covers rows 8 to 71, and the text starts at row 77.
  const QRect area = contentsRect().adjusted(8, 8, -8, -8);
  QRect textArea = area;
  if (!image_.isNull()) {
    const QRect iconRect(area.center().x() - kIconSize / 2, area.top(), kIconSize, kIconSize);
    image_.paint(&painter, iconRect);
    textArea.setTop(iconRect.bottom() + 6);
  }
  QString caption = message_;
  if (caption.isEmpty() && image_.isNull()) caption = tr("Drop an application here, or click to choose one");
  // An icon without a message needs no words.
  if (caption.isEmpty()) return;
  if (!message_.isEmpty()) painter.setPen(QColor(160, 0, 0));
  painter.drawText(textArea, Qt::AlignHCenter | (image_.isNull() ? Qt::AlignVCenter : Qt::AlignTop) | Qt::TextWordWrap,
                   caption);
}

}  // namespace quillet
