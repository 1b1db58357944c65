#pragma once

#include <QFrame>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QMimeData;

namespace quillet {

class ApplicationRegistry;
class NotificationCenter;

// The drop well of the add-script sheet: takes an application's desktop file, dropped from a file
// manager or a menu, or chosen with a click (most application menus here cannot drag). It shows
// the application's icon and posts "BundleIDSet" with the file's DesktopEntry as object, or
// "BundleIDCleared". A file it cannot use changes nothing; the well says why in its caption.
class BundleIDDragDropImageView : public QFrame {
  Q_OBJECT

 public:
  // Asked for a desktop file: the dialog's parent and the folders to start in; empty when none was chosen.
  using FileChooser = std::function<QString(QWidget* parent, const QStringList& folders)>;

  BundleIDDragDropImageView(NotificationCenter& center, const ApplicationRegistry& registry, QWidget* parent = nullptr);

  // The accepted file extensions, in lower case.
  const QStringList& fileTypes() const { return fileTypes_; }
  bool fileTypeIsOk() const { return fileTypeIsOk_; }
  const QString& droppedFilePath() const { return droppedFilePath_; }
  const QString& droppedBundleID() const { return droppedBundleID_; }
  // Takes the desktop file at `path`; an empty path clears the well.
  void setDroppedFilePath(const QString& path);

  // The first file a drag carries: a file URL of its uri-list, else an absolute path or file URL
  // on the first line of its text. Only the first file counts, and it must be a local file.
  static std::optional<QString> firstFilePath(const QMimeData* data);
  // Whether the drag's first file has one of the accepted extensions, in any letter case.
  bool checkExtension(const QMimeData* data) const;

  QIcon image() const { return image_; }
  // Why the last file given to the well was not taken; empty after one that was.
  const QString& message() const { return message_; }

  // Opens the file dialog on the applications folders, as a click on the well does.
  void chooseFile();
  void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  QSize sizeHint() const override;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void refuse(const QString& message);

  NotificationCenter& center_;
  const ApplicationRegistry& registry_;
  QStringList fileTypes_{QStringLiteral("desktop")};
  bool fileTypeIsOk_ = false;
  QString droppedFilePath_;
  QString droppedBundleID_;
  QIcon image_;
  QString message_;
  FileChooser chooser_;
};

}  // namespace quillet
