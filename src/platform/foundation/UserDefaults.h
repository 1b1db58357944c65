#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillet {

// Preferences kept as one property-list file per domain under $XDG_CONFIG_HOME, with a
// registration domain that is consulted after the stored values and never written.
// Values are read with Foundation's typed conversions.
class UserDefaults {
 public:
  static constexpr const char* kStandardDomain = "com.quilletapp.Quillet";
  static constexpr const char* kApplicationGroup = "group.com.quilletapp";

  using ChangeHandler = std::function<void()>;

  // `folder` empty means the user's configuration folder.
  explicit UserDefaults(const QString& domain, const QString& folder = QString());
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  static UserDefaults& standard();
  // The shared instance of a named suite (an application group, for instance).
  static UserDefaults& suite(const QString& name);
  static QString defaultFolder();
  // The stored dictionary of any domain, read straight from its file (no registration values).
  static std::optional<QVariantMap> persistentDomain(const QString& domain, const QString& folder = QString());

  const QString& domain() const { return domain_; }
  QString filePath() const;

  void registerDefaults(const QVariantMap& values);

  QVariant objectForKey(const QString& key) const;
  bool boolForKey(const QString& key) const;
  qint64 integerForKey(const QString& key) const;
  double doubleForKey(const QString& key) const;
  std::optional<QString> stringForKey(const QString& key) const;
  std::optional<QByteArray> dataForKey(const QString& key) const;
  std::optional<QVariantMap> dictionaryForKey(const QString& key) const;
  std::optional<QVariantList> arrayForKey(const QString& key) const;

  void setObject(const QString& key, const QVariant& value);
  void setBool(const QString& key, bool value) { setObject(key, QVariant(value)); }
  void setInteger(const QString& key, qint64 value) { setObject(key, QVariant(qlonglong(value))); }
  void setDouble(const QString& key, double value) { setObject(key, QVariant(value)); }
  void setString(const QString& key, const QString& value) { setObject(key, QVariant(value)); }
  void removeObject(const QString& key);

  // Writes unsaved changes and takes in what another process wrote. False when the write failed.
  bool synchronize();

  // The stored values (what the file holds plus unsaved changes).
  QVariantMap persistentValues() const { return values_; }

  // Called after the value seen under `key` changed, by this process or (at synchronize) another.
  int observe(const QString& key, ChangeHandler handler);
  void removeObservation(int token);

 private:
  struct FileStamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
  };
  FileStamp currentStamp() const;
  void load();
  // Our changes not yet written, put back on top of what was read.
  void applyUnsaved();
  void notifyIfChanged(const QVariantMap& before);
  void scheduleFlush();

  QString domain_;
  QString folder_;
  QVariantMap values_;
  QVariantMap registered_;
  std::map<QString, std::optional<QVariant>> unsaved_;  // nullopt: removed
  FileStamp stamp_;
  // The file is there but cannot be read (its permissions, say): it is never written over, since
  // it may hold every setting.
  bool unreadable_ = false;
  std::map<int, std::pair<QString, ChangeHandler>> observers_;
  int nextToken_ = 1;
  std::unique_ptr<QObject> flushContext_;
  bool flushScheduled_ = false;
};

}  // namespace quillet
