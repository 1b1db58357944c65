#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace quillet::test {

// Folders of its own for a Quillet started by a test: home, XDG folders and a runtime folder only
// its owner may enter, all under `scratch`.
inline void makePrivateFolders(const QTemporaryDir& scratch) {
  for (const char* folder : {"home", "config", "data", "cache", "runtime"}) QDir(scratch.path()).mkpath(folder);
  QFile::setPermissions(scratch.filePath("runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

inline void usePrivateFolders(QProcessEnvironment& env, const QTemporaryDir& scratch) {
  env.insert("HOME", scratch.filePath("home"));
  env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
  env.insert("XDG_DATA_HOME", scratch.filePath("data"));
  env.insert("XDG_CACHE_HOME", scratch.filePath("cache"));
  env.insert("XDG_RUNTIME_DIR", scratch.filePath("runtime"));
}

}  // namespace quillet::test
