#pragma once

#include <QIcon>
#include <QLabel>
#include <QWidget>

namespace quillet {

class CellTextField;

// A row of the Quillets tab's two lists: an icon and a name that a double click opens (the
// table's double action). A name wider than the cell keeps its beginning and end, with an
// ellipsis in the middle; the whole text is the tool tip.
class ItemCell : public QWidget {
  Q_OBJECT

 public:
  explicit ItemCell(QWidget* parent = nullptr);

  CellTextField* textField() const { return textField_; }
  QLabel* imageView() const { return imageView_; }
  // The whole text, before any eliding.
  const QString& fullText() const { return fullText_; }

 protected:
  void showContent(const QString& text, const QString& toolTip, const QIcon& icon);
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  CellTextField* textField_;
  QLabel* imageView_;
  QString fullText_;
};

}  // namespace quillet
