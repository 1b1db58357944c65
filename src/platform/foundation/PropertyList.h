#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace quillet::PropertyList {

// Property lists as QVariant trees: bool, qlonglong, double, QString, QByteArray, QDateTime,
// QVariantList and QVariantMap. Reads binary or XML; writes binary unless asked for XML.
std::optional<QVariant> parse(const QByteArray& bytes);
std::optional<QByteArray> serialize(const QVariant& value, bool xml = false);

// Why a file gave no dictionary.
enum class ReadProblem {
  None,
  Missing,
  Unreadable,  // the system refuses to open or read it (its permissions, say): the file may be sound
  Refused,     // a link, pipe, device or folder, or too large: never read
  Damaged,     // read, but not a property-list dictionary
};

// A whole regular file holding a dictionary; no value when it is missing, unreadable, refused or
// not a dictionary. Links, pipes and devices are never opened for reading.
std::optional<QVariantMap> readDictionary(const QString& path, QString* error = nullptr, ReadProblem* problem = nullptr);
// Written atomically (temporary file, sync, rename).
bool writeDictionary(const QString& path, const QVariantMap& dictionary, QString* error = nullptr, bool xml = false);

}  // namespace quillet::PropertyList
