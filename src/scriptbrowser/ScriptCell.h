#pragma once

#include <QUrl>

#include "widgets/ItemCell.h"

namespace quillet {

// One row of the script browser: the icon of the script's application and the script's name
// (its application's id), drawn half transparent when no such application is installed.
class ScriptCell : public ItemCell {
  Q_OBJECT

 public:
  using ItemCell::ItemCell;

  const QUrl& scriptURL() const { return scriptURL_; }
  // A script whose name is empty shows nothing new.
  void setScriptURL(const QUrl& url);
  // The opacity of the icon and the name.
  qreal alphaValue() const { return alpha_; }

  // The script's name: its file name without the extension.
  static QString scriptName(const QUrl& url);

 private:
  void setAlphaValue(qreal alpha);

  QUrl scriptURL_;
  qreal alpha_ = 1.0;
};

}  // namespace quillet
