#pragma once

#include <QString>

// Notes are for their owner alone: the folders Quillet keeps them in are open to this user only,
// whatever the umask, and so are the files it writes there (see AtomicWrite).
namespace quillet::PrivateFolder {

// Creates `path` and every missing folder above it, each with mode 0700. True when `path` is a
// folder afterwards.
bool make(const QString& path);

// Takes every other user's access away from `folder` and, when the folder itself was open to them
// (made by an older build, or under another umask), from everything below it, never following a
// link. The folder's own mode is the mark: once it is private the walk is not made again. Returns
// how many entries were changed.
int tighten(const QString& folder);

}  // namespace quillet::PrivateFolder
