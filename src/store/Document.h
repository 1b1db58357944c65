#pragma once

#include <QString>
#include <memory>

#include "store/Quillet.h"

namespace quillet {

// One row of the browser's document list: the note's document id and the note.
struct Document {
  QString path;
  std::shared_ptr<Quillet> note;
};

}  // namespace quillet
