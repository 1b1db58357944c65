#pragma once

#include <QMessageBox>

#include "platform/update/UpdateAlert.h"

namespace quillet {

// Shows one update alert; a thin window over UpdateAlert, which decides what it says. Not modal, so
// that nothing waits on the user, and gone once closed.
class UpdateDialog : public QMessageBox {
  Q_OBJECT

 public:
  static constexpr const char* kObjectName = "UpdateDialog";

  explicit UpdateDialog(const UpdateAlert& alert, QWidget* parent = nullptr);

  const UpdateAlert& alert() const { return alert_; }
  // The buttons: "Download" and "Later" for an available update, else "OK"; empty where absent.
  QAbstractButton* downloadButton() const { return download_; }
  QAbstractButton* closeButton() const { return close_; }

 signals:
  void downloadChosen();

 private:
  UpdateAlert alert_;
  QAbstractButton* download_ = nullptr;
  QAbstractButton* close_ = nullptr;
};

}  // namespace quillet
