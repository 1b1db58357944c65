#pragma once

#include <QString>

namespace quillet::Version {

// Compares two version strings by their numeric components, as people read them: "1.10" is newer
// than "1.9", "2" equals "2.0.0", and text between the numbers ("b", "-rc") is ignored. Numbers of
// any length compare correctly. Negative: a is older; zero: the same; positive: a is newer.
int compare(const QString& a, const QString& b);

}  // namespace quillet::Version
