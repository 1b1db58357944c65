#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace quillet {

// The user's home folder, which every per-user folder is found from. $HOME when it names an
// absolute folder; otherwise (unset, empty or relative) the folder the password database gives
// the user; empty when neither names one.
class HomeFolder {
 public:
  HomeFolder() = delete;

  static QString path();
  // The password database's home folder of the user this process runs as; empty when there is
  // no entry or it names no absolute folder.
  static QString fromPasswordDatabase();
  // The rule of path() on a given $HOME (null: unset) and password-database lookup.
  static QString resolve(const QByteArray& homeVariable, const std::function<QString()>& passwordDatabase);

  // Sets $HOME to path() when it did not name the home folder, so that everything reading the
  // variable (Qt's standard folders among them) finds the same one. False when there is none.
  static bool exportToEnvironment();
};

}  // namespace quillet
