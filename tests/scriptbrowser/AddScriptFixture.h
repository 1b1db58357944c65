#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "context/ScriptManager.h"
#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "scriptbrowser/AddScriptWindowController.h"
#include "scriptbrowser/BundleIDDragDropImageView.h"
#include "support/TestSupport.h"

namespace quillet::test {

// An add-script sheet over a private applications folder and scripts folder, with a drag and a
// drop that reach its well as they would from a file manager.
struct AddScriptFixture {
  QTemporaryDir dir;
  NotificationCenter center;
  ApplicationRegistry registry{{dir.filePath("applications")}};
  ScriptManager scripts{center, registry, dir.filePath("scripts"), dir.filePath("bundled")};
  RecordingObserver posted{center,
                           {AddScriptWindowController::Notifications::BundleIDSet,
                            AddScriptWindowController::Notifications::BundleIDCleared,
                            AddScriptWindowController::Notifications::EndAddScriptSheet,
                            ScriptManager::Notifications::ScriptAdded}};
  AddScriptWindowController sheet{center, scripts};
  BundleIDDragDropImageView& well = *sheet.bundleIDView();

  // A desktop file at `relative` below the applications folder (or anywhere, when absolute).
  QString app(const QString& relative, const QByteArray& lines) {
    const QString path = relative.startsWith('/') ? relative : dir.filePath("applications/" + relative);
    writeFile(path, lines);
    return path;
  }
  QString application(const QString& relative, const QByteArray& name) {
    return app(relative, "[Desktop Entry]\nType=Application\nExec=true\nName=" + name + "\n");
  }
  // A one-colour PNG to stand as an application's Icon=.
  QString icon(const QColor& colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir.filePath("icon.png");
    image.save(path);
    return path;
  }
  QString scriptPath(const QString& id) const { return scripts.scriptURLFor(id).toLocalFile(); }

  static std::unique_ptr<QMimeData> files(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
  }
  // Whether the well shows the copy cursor for the drag.
  bool drag(const QMimeData& data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(&well, &enter);
    if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction) return false;
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&well, &move);
    return move.isAccepted() && move.dropAction() == Qt::CopyAction;
  }
  // Drags and then drops, whatever the drag showed; whether the drop was taken.
  bool dragAndDrop(const QMimeData& data) {
    drag(data);
    QDropEvent drop(QPointF(6, 6), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(&well, &drop);
    return drop.isAccepted();
  }
  bool dropFile(const QString& path) { return dragAndDrop(*files({path})); }

  int count(const char* name) const { return int(posted.names().count(QString::fromLatin1(name))); }
};

}  // namespace quillet::test
