#pragma once

namespace quillet {

// Kept by the edition migration for a database move that was never needed: it does nothing.
class DatabaseMover {
 public:
  struct DefaultsKeys {
    static constexpr const char* HasMovedDatabase = "HasMovedDatabase";
  };

  DatabaseMover() = default;
  static DatabaseMover& shared();

  void moveOldDatabase() {}
  bool hasMovedDatabase() const;
};

}  // namespace quillet
