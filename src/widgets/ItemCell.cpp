#include "widgets/ItemCell.h"

#include <QHBoxLayout>
#include <QResizeEvent>

#include "platform/text/Font.h"
#include "widgets/CellTextField.h"

namespace quillet {

ItemCell::ItemCell(QWidget* parent) : QWidget(parent), textField_(new CellTextField(this)), imageView_(new QLabel(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->setSpacing(4);
  imageView_->setFixedSize(16, 16);
  layout->addWidget(imageView_);
  layout->addWidget(textField_, 1);
  textField_->setDoubleClickAction(CellTextField::DoubleClick::DoubleAction);
  // Looked up once: the font database answers slowly, and every row on screen asks.
  static const QFont font = Font::named(QStringLiteral("HelveticaNeue"), 12).toQFont();
  textField_->setFont(font);
}

void ItemCell::showContent(const QString& text, const QString& toolTip, const QIcon& icon) {
  fullText_ = text;
  setToolTip(toolTip);
  textField_->setToolTip(toolTip);
  imageView_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
  elide();
}

void ItemCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  elide();
}

void ItemCell::elide() {
  // The field's own margins and frame take a few pixels of its width.
  const int room = textField_->width() - 8;
  const QFontMetrics metrics(textField_->font());
  textField_->setText(room > 0 && metrics.horizontalAdvance(fullText_) > room
                          ? metrics.elidedText(fullText_, Qt::ElideMiddle, room)
                          : fullText_);
  textField_->setCursorPosition(0);
}

}  // namespace quillet
