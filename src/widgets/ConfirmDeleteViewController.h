#pragma once

#include <QFrame>

#include "widgets/ConfirmDeleteQuestion.h"

namespace quillet {

// The delete question as a popover beside the row being deleted: a popup frame that opens to the
// right of the row's first cell. Return confirms; clicking anywhere outside closes it and runs
// neither block. It frees itself once closed; the blocks close it with dismiss().
class ConfirmDeleteViewController : public QFrame, public ConfirmDeleteQuestion {
  Q_OBJECT

 public:
  explicit ConfirmDeleteViewController(QWidget* parent = nullptr);

  // Opens beside `anchor`: its left edge at the anchor's right edge, vertically centred on it,
  // kept inside the anchor's window and on that window's screen.
  void showRelativeTo(QWidget* anchor);
  void dismiss() { close(); }

 signals:
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace quillet
