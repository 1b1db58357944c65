/*
 * Builds checkable buttons in an exclusive group whose ids are the segments' positions, so the
 * group itself holds the selection.
 */
#include "widgets/SegmentedControl.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace quillet {

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  group_.setExclusive(true);
  for (int i = 0; i < labels.size(); ++i) {
    auto* button = new QToolButton(this);
    button->setText(labels[i]);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(80);
    group_.addButton(button, i);
    row->addWidget(button);
  }
  // Without labels there is no button 0, and selectedSegment() stays -1.
  if (QAbstractButton* first = group_.button(0)) first->setChecked(true);
  // idClicked follows clicks, not setChecked(), so setSelectedSegment() reports nothing.
  connect(&group_, &QButtonGroup::idClicked, this, [this] { emit segmentClicked(); });
}

void SegmentedControl::setSelectedSegment(int index) {
  if (QAbstractButton* button = group_.button(index)) button->setChecked(true);
}

}  // namespace quillet
