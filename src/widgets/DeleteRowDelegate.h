#pragma once

namespace quillet {

// Receives the delete keys of a browser table: the row to delete is the table's selected row.
class DeleteRowDelegate {
 public:
  virtual ~DeleteRowDelegate() = default;
  virtual void deleteRow(int row) = 0;
};

}  // namespace quillet
