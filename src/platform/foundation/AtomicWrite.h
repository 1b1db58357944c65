#pragma once

#include <QByteArray>
#include <QString>
#include <map>

namespace quillet {

// Durable, all-or-nothing writes. After a crash or a failed call the destination holds either its
// old content or the new content, never a mix. Every system call goes through FileSystem::current().
namespace AtomicWrite {

// Writes `data` to a temporary file beside `path`, syncs it, renames it over `path` and syncs the
// folder. `path` may currently be a file or a folder (a package being replaced by a plain file).
bool writeFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// Writes a package folder holding `files` (plain names, no folders) in place of whatever is at
// `path`: a file, a folder, or nothing.
bool writePackage(const QString& path, const std::map<QString, QByteArray>& files, QString* error = nullptr);

}  // namespace AtomicWrite
}  // namespace quillet
