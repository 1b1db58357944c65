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

// A write that a crash or a kill interrupts leaves its temporary beside the destination (a hidden
// ".<name>.tmp-<random>" file or folder), holding old or unfinished content. A temporary older than
// this is no longer any write's: a write takes milliseconds, not a minute.
inline constexpr int kStaleTemporarySeconds = 60;

// Removes the stale temporaries in `root` and in every folder below it, links not followed. A
// temporary whose destination was left aside under an "old" name is kept, since the two together
// are all there is of the item. Returns how many went.
int removeStaleTemporaries(const QString& root);
// For an item being deleted, which has no write left: removes its own temporaries whatever their
// age, and the stale ones beside it.
int removeTemporariesOf(const QString& path);

}  // namespace AtomicWrite
}  // namespace quillet
