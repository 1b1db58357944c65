#pragma once

#include <QString>
#include <QUrl>

#include "platform/store/ObjectStore.h"

namespace quillet {

// The one place that knows where Quillet keeps its data and which web pages it opens.
// Every call recomputes its answer; nothing is created or cached here.
class URLProvider {
 public:
  static constexpr const char* kBundleIdentifier = "com.quilletapp.Quillet";
  static constexpr const char* kDatabaseFileName = ObjectStore::kDefaultFileName;

  // $XDG_DATA_HOME, the counterpart of Application Support; else .local/share in the home folder
  // (which the password database names when $HOME does not). Empty when there is no home folder:
  // then no location in the storage folder exists either.
  static QString applicationSupportPath();

  static QUrl appStorageURL();
  static QUrl quilletStorageURL();  // directory URL: ends in "/"
  static QUrl noteStorageURL();     // directory URL: ends in "/"
  static QUrl scriptInstallURL();
  static QUrl databaseFileURL();

  static QUrl oldQLAppStorageURL();
  static QUrl oldQuilletStorageURL();
  static QUrl oldQLDatabaseFileURL();
  static QUrl oldQLBStorageURL();
  static QUrl oldNoteStorageURL();
  static QUrl oldQLBDatabaseFileURL();

  static QUrl bundledScriptsURL();

  static QUrl supportURL();
  static QUrl rateUsURL();
  static QUrl facebookURL();
  static QUrl twitterURL();

  // Home-relative paths written with "~", expanded against the home folder.
  static QString expandTilde(const QString& path);
};

}  // namespace quillet
