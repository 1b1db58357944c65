#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <spdlog/common.h>

namespace quillet::ScriptFolder {

// The scripts of `folder`: its plain files (or links to files) that are not hidden and whose
// extension is exactly `extension`. No value, and `error` set, when the folder cannot be listed.
std::optional<QList<QUrl>> list(const QString& folder, const QString& extension, QString* error);

// list(), with a folder that cannot be listed logged at `level` and giving no scripts.
QList<QUrl> listOrLog(const QString& folder, const QString& extension, spdlog::level::level_enum level);

// Whether `fileName` is one of list()'s scripts, without building the whole list.
bool contains(const QString& folder, const QString& fileName, const QString& extension, QString* error);

}  // namespace quillet::ScriptFolder
