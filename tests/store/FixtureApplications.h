/*
 * Provides a set of installed applications for tests by writing desktop files into a temporary
 * folder and making a registry over that folder the shared one. Code under test then finds these
 * applications without being handed anything, until the fixture is destroyed.
 */
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/Shared.h"
#include "support/TestSupport.h"

namespace quillet::test {

// Installed applications for a test: one desktop file each, in a private applications folder
// that the shared registry reads while this lives.
class FixtureApplications {
 public:
  FixtureApplications() : registry_({folder_.path()}), scoped_(registry_) {
    add("com.apple.Safari", "Name=Safari\nIcon=" + iconPath());
    add("com.apple.TextEdit", "Name=TextEdit");
    add("com.apple.finder", "Name=Finder");
    add("com.apple.Preview", "Name=Preview");
    add("org.example.Nameless", "Icon=no-such-icon");
    add("org.example.Dots", "Name=..");
    add("org.example.Slashes", "Name=../../etc");
  }

  // `lines` holds further entry keys separated by newlines; the group header, Type and Exec are
  // supplied here.
  void add(const QString& id, const QString& lines) {
    writeFile(folder_.filePath(id + QStringLiteral(".desktop")),
              (QStringLiteral("[Desktop Entry]\nType=Application\nExec=true\n") + lines + u'\n').toUtf8());
  }
  QString desktopFile(const QString& id) const { return folder_.filePath(id + QStringLiteral(".desktop")); }
  ApplicationRegistry& registry() { return registry_; }

 private:
  // Writes a picture of one red pixel, so the entry can name an icon file that really loads.
  QString iconPath() {
    const QString path = folder_.filePath(QStringLiteral("safari.xpm"));
    writeFile(path, "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};\n");
    return path;
  }

  // The order matters: the registry is built from this folder's path, and on destruction the
  // sharing ends first, then the registry goes, then the folder.
  QTemporaryDir folder_;
  ApplicationRegistry registry_;
  ScopedShared<ApplicationRegistry> scoped_;
};

}  // namespace quillet::test
