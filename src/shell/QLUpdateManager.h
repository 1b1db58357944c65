#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

#include "platform/update/Updater.h"

namespace quillet {

class UserDefaults;

// Connects a settings menu's "Check for updates" to an updater of its own, and logs what the updater
// reports while the debug flag is set in the standard defaults. The updater itself shows the user what
// the check found.
class QLUpdateManager : public UpdaterDelegate {
 public:
  struct DefaultsKeys {
    // Nothing in the program writes it; it is read afresh at every report.
    static constexpr const char* kDebugMode = "QLInDebugModeKey";
    // The feed address, when someone wants another feed than ours.
    static constexpr const char* kFeedURL = "UpdateFeedURL";
  };
  static constexpr const char* kDefaultFeedURL = "https://www.quilletapp.com/updates/appcast.xml";

  // `defaults` empty means the standard defaults.
  explicit QLUpdateManager(UserDefaults* defaults = nullptr);
  ~QLUpdateManager() override;

  Updater& updater() const { return *updater_; }
  bool isInDebugMode() const;
  // The feed address in use: the stored one when it is set, else ours.
  QUrl feedURL() const;

  // The menu item's action. The sender is not read.
  void checkForUpdates(QObject* sender = nullptr);

  void didFinishLoadingAppcast(Updater& updater, const Appcast& appcast) override;
  void didNotFindUpdate(Updater& updater) override;
  void didFindValidUpdate(Updater& updater, const AppcastItem& item) override;
  void didAbortWithError(Updater& updater, const UpdateError& error) override;
  void failedToDownloadUpdate(Updater& updater, const AppcastItem& item, const UpdateError& error) override;

  // The text that lists the feed's items in the debug log.
  static QString itemsText(const QList<AppcastItem>& items);

 private:
  UserDefaults& defaults() const;

  UserDefaults* defaults_;
  std::unique_ptr<Updater> updater_;
};

}  // namespace quillet
