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

// A whole file holding a dictionary; no value when it is missing, unreadable or not a dictionary.
std::optional<QVariantMap> readDictionary(const QString& path, QString* error = nullptr);
// Written atomically (temporary file, sync, rename).
bool writeDictionary(const QString& path, const QVariantMap& dictionary, QString* error = nullptr, bool xml = false);

}  // namespace quillet::PropertyList
