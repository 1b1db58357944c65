/*
 * Builds the labels of the preference panes: qlPrefsLabel() picks font and colour, and
 * labelWithFont() does the rest.
 */
#include "shell/UILabelWannabe.h"

#include <QApplication>

#include "platform/appkit/Color.h"

namespace quillet {

std::unique_ptr<QLabel> UILabelWannabe::labelWithFont(const QFont& font, const QColor& textColor) {
  auto label = std::make_unique<QLabel>();
  label->setFrameShape(QFrame::NoFrame);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  label->setAutoFillBackground(false);
  label->setFont(font);
  // palette() is read-only, so a copy is changed and set back; WindowText is the role QLabel draws
  // its text in.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, textColor);
  label->setPalette(palette);
  return label;
}

std::unique_ptr<QLabel> UILabelWannabe::qlPrefsLabel() {
  QFont font = QApplication::font();
  font.setPointSizeF(kPrefsLabelPointSize);
  return labelWithFont(font, Color::withValue(kPrefsLabelColor));
}

}  // namespace quillet
