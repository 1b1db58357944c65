#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace quillet::test {

// Folders of its own for a Quillet started by a test: home, XDG folders and a runtime folder only
// its owner may enter, all under `scratch`.
inline void makePrivateFolders(const QString& scratch) {
  const QDir root(scratch);
  for (const char* folder : {"home", "config", "data", "cache", "runtime"}) root.mkpath(QLatin1String(folder));
  QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

inline void usePrivateFolders(QProcessEnvironment& env, const QString& scratch) {
  const QDir root(scratch);
  env.insert("HOME", root.filePath("home"));
  env.insert("XDG_CONFIG_HOME", root.filePath("config"));
  env.insert("XDG_DATA_HOME", root.filePath("data"));
  env.insert("XDG_CACHE_HOME", root.filePath("cache"));
  env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
}

}  // namespace quillet::test
