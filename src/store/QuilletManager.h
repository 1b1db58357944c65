#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace quillet {

class ApplicationRegistry;
class DistributedCenter;
class NotificationCenter;
class UserDefaults;

// The owner of the context notes. This part keeps the file-manager badge list: the ordered list
// of file URLs that have a note, stored in the application group's defaults (shared with the
// badge extension) and announced on every change.
class QuilletManager {
 public:
  static constexpr const char* suiteName = "group.com.quilletapp";
  static constexpr const char* finderURLsKey = "Finder Notes URLs";

  struct Notifications {
    static constexpr const char* QuilletChangedNote = "QuilletChangedNote";  // distributed
    static constexpr const char* BadgesChanged = "BadgesChanged";
  };

  // What the manager works with; each one left null is the shared instance.
  struct Collaborators {
    UserDefaults* sharedDefaults = nullptr;  // the suite `suiteName`
    DistributedCenter* distributedCenter = nullptr;
    NotificationCenter* notificationCenter = nullptr;
    ApplicationRegistry* applicationRegistry = nullptr;
  };

  // Reads the stored badge list.
  QuilletManager();
  explicit QuilletManager(Collaborators collaborators);
  QuilletManager(const QuilletManager&) = delete;
  QuilletManager& operator=(const QuilletManager&) = delete;

  static QuilletManager& shared();

  UserDefaults& sharedDefaults() const { return *sharedDefaults_; }

  // The badge list in memory; other components may change it and then call writeURLs().
  QList<QUrl>& finderNoteURLs() { return finderNoteURLs_; }
  const QList<QUrl>& finderNoteURLs() const { return finderNoteURLs_; }

  // A note is named by its application and document id (an application note has both equal).
  void addURLtoStoreFor(const QString& appBundleID, const QString& docID);
  void removeURLfromStoreForNote(const QString& appBundleID, const QString& docID);
  // The URL a note's badge goes on, or none (a Finder path off the startup volume, an
  // application that is not installed, a document id that can name no file).
  std::optional<QUrl> badgeURLFor(const QString& appBundleID, const QString& docID) const;

  // Stores the list, then posts "QuilletChangedNote" to other processes and "BadgesChanged" here.
  void writeURLs();
  // The stored list; a missing, damaged or foreign value reads as the empty list.
  QList<QUrl> storedFinderNoteURLs() const;
  void notifyFinderExtensionBadgeShouldChange();

 private:
  UserDefaults* sharedDefaults_;
  DistributedCenter* distributedCenter_;
  NotificationCenter* notificationCenter_;
  ApplicationRegistry* applicationRegistry_;
  QList<QUrl> finderNoteURLs_;
};

}  // namespace quillet
