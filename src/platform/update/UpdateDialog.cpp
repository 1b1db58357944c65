#include "platform/update/UpdateDialog.h"

#include <QLabel>
#include <QPushButton>

namespace quillet {

UpdateDialog::UpdateDialog(const UpdateAlert& alert, QWidget* parent) : QMessageBox(parent), alert_(alert) {
  setObjectName(QLatin1String(kObjectName));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::NonModal);
  setWindowTitle(QStringLiteral("Software Update"));
  const bool failed = alert.kind == UpdateAlert::Kind::CheckFailed || alert.kind == UpdateAlert::Kind::DownloadFailed;
  setIcon(failed ? QMessageBox::Warning : QMessageBox::Information);
  // The texts carry what a feed or a server said: as markup, an image they name would be loaded (a FIFO
  // blocks for good, /dev/zero fills memory). The informative label does not take the main label's
  // format, and laying out rich text already loads its images, so every label is plain before it
  // gets its text.
  setTextFormat(Qt::PlainText);
  setText(alert.text);
  setInformativeText(QStringLiteral(" "));
  for (QLabel* label : findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  setInformativeText(alert.informativeText);
  if (alert.offersDownload()) {
    download_ = addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
    close_ = addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    setDefaultButton(static_cast<QPushButton*>(download_));
  } else {
    close_ = addButton(QMessageBox::Ok);
  }
  setEscapeButton(close_);
  connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
    if (button && button == download_) emit downloadChosen();
  });
}

}  // namespace quillet
