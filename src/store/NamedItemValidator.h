#pragma once

#include <QString>

namespace quillet {

// Whether a name is already taken, compared with whole stored titles (stamps included).
class NamedItemValidator {
 public:
  virtual ~NamedItemValidator() = default;
  virtual bool nameExists(const QString& name) const = 0;
};

}  // namespace quillet
