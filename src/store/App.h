#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "platform/foundation/CanonicalString.h"
#include "store/Quillet.h"

namespace quillet {

// One application of the browser's note list: its bundle id and its application note, if any.
// Equality and hash look at the bundle id alone, by canonical equivalence like every identifier.
struct App {
  QString bundleID;
  std::shared_ptr<Quillet> note;  // null when the application has only document notes

  friend bool operator==(const App& a, const App& b) { return canonicallyEqual(a.bundleID, b.bundleID); }
};

inline size_t qHash(const App& app, size_t seed = 0) { return qHash(canonicalForm(app.bundleID), seed); }

}  // namespace quillet

template <>
struct std::hash<quillet::App> {
  size_t operator()(const quillet::App& app) const { return qHash(quillet::canonicalForm(app.bundleID)); }
};
