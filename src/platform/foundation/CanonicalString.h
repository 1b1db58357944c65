#pragma once

#include <QString>

namespace quillet {

// Identifiers (bundle ids, document ids) are equal when they are canonically equivalent: a
// precomposed and a decomposed spelling of the same text name the same thing.
inline QString canonicalForm(const QString& s) { return s.normalized(QString::NormalizationForm_C); }
inline bool canonicallyEqual(const QString& a, const QString& b) {
  return a == b || canonicalForm(a) == canonicalForm(b);
}

}  // namespace quillet
