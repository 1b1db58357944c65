#include "scriptbrowser/ScriptCell.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>

#include "platform/desktop/ApplicationRegistry.h"
#include "store/AppIconProvider.h"
#include "widgets/CellTextField.h"

namespace quillet {

QString ScriptCell::scriptName(const QUrl& url) { return QFileInfo(url.toLocalFile()).completeBaseName(); }

void ScriptCell::setScriptURL(const QUrl& url) {
  scriptURL_ = url;
  const QString name = scriptName(url);
  if (name.isEmpty()) return;
  showContent(name, url.toLocalFile(), AppIconProvider::iconImagefor(name));
  setAlphaValue(ApplicationRegistry::shared().isInstalled(name) ? 1.0 : 0.5);
  update();
}

void ScriptCell::setAlphaValue(qreal alpha) {
  alpha_ = alpha;
  for (QWidget* part : {static_cast<QWidget*>(imageView()), static_cast<QWidget*>(textField())}) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(part->graphicsEffect());
    if (!effect) {
      effect = new QGraphicsOpacityEffect(part);
      part->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
  }
}

}  // namespace quillet
