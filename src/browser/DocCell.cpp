/*
 * Shows a document's id and icon; without a note it returns before doc_ or the display changes.
 */
#include "browser/DocCell.h"

#include "store/DocumentIconProvider.h"

namespace quillet {

void DocCell::setDoc(const std::optional<Document>& doc) {
  if (!doc || !doc->note) return;
  doc_ = doc;
  const QString docID = doc->note->docID();
  showContent(docID, docID, DocumentIconProvider::iconImageForDocumentPath(doc->path, doc->note->appBundleID()));
}

}  // namespace quillet
