#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace quillet::Resources {

// The folder of shipped resources: <prefix>/share/quillet when installed, else the source tree's
// resources/ when running from the build tree.
QString directory();
// A path inside it (whether or not it exists).
QString path(const QString& relative);
// An image by name from images/ ("name.svg" or "name.png"), like imageNamed:.
std::optional<QImage> imageNamed(const QString& name);

}  // namespace quillet::Resources
