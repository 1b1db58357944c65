#pragma once

namespace quillet {

class UserDefaults;

// Takes over the older edition's preferences: its whole defaults domain replaces the
// application's own, once, on the first start of this edition.
class DefaultsMigrator {
 public:
  static constexpr const char* kOlderDomain = "com.quilletapp.Quillet-Torvan";
  struct DefaultsKeys {
    static constexpr const char* hasMigratedTorvanDefaults = "hasMigratedTorvanDefaults";
  };

  // Registers false for the flag; the stored preferences are left as they are.
  explicit DefaultsMigrator(UserDefaults& defaults);
  DefaultsMigrator();  // the standard defaults
  static DefaultsMigrator& shared();

  // When the older domain exists (in the same folder as the application's), the application's
  // stored domain becomes a copy of it, plus the flag. A missing or unreadable older domain
  // changes nothing and leaves the flag unset. True when the domain was copied.
  bool migrateTorvanDefaults();

 private:
  UserDefaults& defaults_;
};

}  // namespace quillet
