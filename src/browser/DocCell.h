#pragma once

#include <optional>

#include "store/Document.h"
#include "widgets/ItemCell.h"

namespace quillet {

// One row of the document list: the note's document id as it is (a path, a URL or another id),
// also as the tool tip, and the icon of the document's kind.
class DocCell : public ItemCell {
  Q_OBJECT

 public:
  using ItemCell::ItemCell;

  const std::optional<Document>& doc() const { return doc_; }
  // None, or a document without its note, leaves the cell as it was.
  void setDoc(const std::optional<Document>& doc);

 private:
  std::optional<Document> doc_;
};

}  // namespace quillet
