#pragma once

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

namespace quillet {

// A row of buttons of which exactly one is selected, like tabs without their pages. A click
// selects its segment and then reports the click.
class SegmentedControl : public QWidget {
  Q_OBJECT

 public:
  // Each label may carry a "&" mnemonic, so the segments are reached from the keyboard too.
  explicit SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);

  int segmentCount() const { return int(group_.buttons().size()); }
  int selectedSegment() const { return group_.checkedId(); }
  // Selects without reporting, as a program does.
  void setSelectedSegment(int index);
  QAbstractButton* segment(int index) const { return group_.button(index); }

 signals:
  void segmentClicked();

 private:
  QButtonGroup group_;
};

}  // namespace quillet
