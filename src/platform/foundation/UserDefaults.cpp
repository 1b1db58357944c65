#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <utility>

#include "platform/foundation/PrivateFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Shared.h"
#include "platform/log/Logger.h"

namespace quillet {
namespace {

// Bool is left out because the typed getters handle it before they ask this.
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

// NSString's boolValue: leading blanks, a sign and zeros are skipped; then Y, y, T, t or 1-9 is true.
bool stringBoolValue(const QString& s) {
  // "  -007" passes the blanks, the sign and the zeros and stops at 7, so it is true; "0.5" stops
  // at the point and is false.
  int i = 0;
  const int n = int(s.size());
  while (i < n && s.at(i).isSpace()) ++i;
  if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) ++i;
  while (i < n && s.at(i) == QLatin1Char('0')) ++i;
  if (i >= n) return false;
  const QChar c = s.at(i);
  return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t') ||
         (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

// NSString's doubleValue: the longest leading decimal number, else 0. Always with a decimal
// point, whatever the user's locale says (strtod would follow LC_NUMERIC).
double stringDoubleValue(const QString& s) {
  // The exponent counts only when complete, so "1e" reads as 1 and "12abc" as 12.
  static const QRegularExpression number(
      QStringLiteral("^\\s*([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)"));
  const QRegularExpressionMatch match = number.match(s);
  if (!match.hasMatch()) return 0.0;
  bool ok = false;
  const double d = match.captured(1).toDouble(&ok);
  return ok ? d : 0.0;
}

// A double as an integer without undefined behaviour for NaN and values out of range.
qint64 saturatedInteger(double d) {
  if (std::isnan(d)) return 0;
  // The literal rounds to 2^63 as a double, one more than qint64 can hold, so the comparison must
  // include equality. Values in range are truncated toward zero.
  if (d >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
  return qint64(d);
}

}  // namespace

UserDefaults::UserDefaults(const QString& domain, const QString& folder)
    : domain_(domain), folder_(folder.isEmpty() ? defaultFolder() : folder), flushContext_(std::make_unique<QObject>()) {
  load();
}

UserDefaults::~UserDefaults() {
  // The last chance to save, since a pending timer goes away with flushContext_. The instances
  // from standard() and suite() are not deleted, so their changes depend on the timer or on an
  // explicit synchronize.
  if (!unsaved_.empty()) synchronize();
}

UserDefaults& UserDefaults::standard() {
  return Shared<UserDefaults>::get([] { return new UserDefaults(QString::fromLatin1(kStandardDomain)); });
}

UserDefaults& UserDefaults::suite(const QString& name) {
  // Sends the standard name to the one standard instance; a second object on the same file would
  // keep its own values and unsaved changes.
  if (name == QLatin1String(kStandardDomain)) return standard();
  static std::map<QString, UserDefaults*> suites;
  auto it = suites.find(name);
  if (it == suites.end()) it = suites.emplace(name, new UserDefaults(name)).first;
  return *it->second;
}

QString UserDefaults::defaultFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

std::optional<QVariantMap> UserDefaults::persistentDomain(const QString& domain, const QString& folder) {
  const QString dir = folder.isEmpty() ? defaultFolder() : folder;
  const QString path = dir + QLatin1Char('/') + domain + QStringLiteral(".plist");
  // A missing file is an ordinary case and is not logged. Unlike load, this leaves an unreadable
  // file where it is.
  if (!QFileInfo::exists(path)) return std::nullopt;
  QString error;
  auto dict = PropertyList::readDictionary(path, &error);
  if (!dict) QLOG_ERROR("defaults domain {}: {}; read as no domain", domain, error);
  return dict;
}

QString UserDefaults::filePath() const { return folder_ + QLatin1Char('/') + domain_ + QStringLiteral(".plist"); }

// The inode is part of the stamp because an atomic write puts a new file in place, which can show
// a change even when size and time are equal. A failed stat gives size -1, which load takes as no
// file.
UserDefaults::FileStamp UserDefaults::currentStamp() const {
  struct stat st {};
  if (::stat(QFile::encodeName(filePath()).constData(), &st) != 0) return {};
  return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino)};
}

void UserDefaults::load() {
  const QString path = filePath();
  stamp_ = currentStamp();
  const bool wasUnreadable = std::exchange(unreadable_, false);
  if (stamp_.size < 0) {
    values_.clear();
    return;
  }
  QString error;
  PropertyList::ReadProblem problem = PropertyList::ReadProblem::None;
  auto dict = PropertyList::readDictionary(path, &error, &problem);
  if (dict) {
    values_ = *dict;
    return;
  }
  values_.clear();
  if (problem == PropertyList::ReadProblem::Missing) return;
  if (problem == PropertyList::ReadProblem::Unreadable) {
    unreadable_ = true;
    if (!wasUnreadable)
      QLOG_ERROR("defaults domain {}: {}; the file is left as it is and the settings are not saved until it can be read",
               domain_, error);
    return;
  }
  // Keep the damaged file (or whatever stands in its place) for the user instead of writing over it.
  const QString aside = path + QStringLiteral(".damaged-") +
                        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  if (QFile::rename(path, aside)) {
    QLOG_ERROR("defaults domain {}: {}; moved it to {} and started empty", domain_, error, aside);
  } else {
    QLOG_ERROR("defaults domain {}: {}; could not move it aside, starting empty", domain_, error);
  }
  stamp_ = currentStamp();
}

// Merges into earlier registrations, replacing equal keys, and calls no observers.
void UserDefaults::registerDefaults(const QVariantMap& values) {
  for (auto it = values.cbegin(); it != values.cend(); ++it) registered_.insert(it.key(), it.value());
}

// A stored value hides the registered one even when its type does not suit the typed getter. A key
// in neither layer gives an invalid QVariant, which the getters turn into false, zero or no value.
QVariant UserDefaults::objectForKey(const QString& key) const {
  auto it = values_.constFind(key);
  if (it != values_.cend()) return it.value();
  return registered_.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (isNumber(v)) return v.toDouble() != 0.0;
  if (v.typeId() == QMetaType::QString) return stringBoolValue(v.toString());
  return false;
}

qint64 UserDefaults::integerForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
  if (isNumber(v)) {
    const bool real = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
    // Integers skip the detour through double, which would round 9007199254740993 to
    // 9007199254740992.
    return real ? saturatedInteger(v.toDouble()) : v.toLongLong();
  }
  if (v.typeId() == QMetaType::QString) return saturatedInteger(stringDoubleValue(v.toString()));
  return 0;
}

double UserDefaults::doubleForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
  if (isNumber(v)) return v.toDouble();
  if (v.typeId() == QMetaType::QString) return stringDoubleValue(v.toString());
  return 0.0;
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  // Nothing is converted here: a number under the key gives no value.
  if (v.typeId() == QMetaType::QString) return v.toString();
  return std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  return std::nullopt;
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  if (v.typeId() == QMetaType::QVariantMap) return v.toMap();
  return std::nullopt;
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  // A QStringList passed to setObject keeps that type in memory and comes back as a QVariantList
  // only after a reload, so both are accepted.
  if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) return v.toList();
  return std::nullopt;
}

void UserDefaults::setObject(const QString& key, const QVariant& value) {
  if (!value.isValid()) {
    removeObject(key);
    return;
  }
  // A trial run whose bytes are discarded. Once in values_, an unstorable value would make every
  // later save of the domain fail.
  if (!PropertyList::serialize(value)) {
    QLOG_ERROR("defaults domain {}: the value for \"{}\" cannot be stored in a property list", domain_, key);
    return;
  }
  // Read before the insert, as the effective value. Storing 5 over a registered 5 is saved but
  // notifies nobody.
  const QVariant before = objectForKey(key);
  values_.insert(key, value);
  unsaved_[key] = value;
  scheduleFlush();
  if (before != objectForKey(key)) notifyIfChanged(QVariantMap{{key, before}});
}

void UserDefaults::removeObject(const QString& key) {
  // A key that is only registered has nothing stored to remove.
  if (!values_.contains(key)) return;
  const QVariant before = objectForKey(key);
  values_.remove(key);
  // The empty entry records the removal, so that a reload in synchronize does not bring the key
  // back from the file.
  unsaved_[key] = std::nullopt;
  scheduleFlush();
  if (before != objectForKey(key)) notifyIfChanged(QVariantMap{{key, before}});
}

void UserDefaults::scheduleFlush() {
  // Changes reach the disk at the next synchronize, or soon after on their own.
  if (flushScheduled_ || !QCoreApplication::instance()) return;
  flushScheduled_ = true;
  // A zero timer fires once control returns to the event loop, so a burst of changes ends in one
  // write. With flushContext_ as its context, the callback cannot run after this object is gone.
  QTimer::singleShot(0, flushContext_.get(), [this] {
    // Cleared first, so that a change made by an observer during synchronize can schedule another
    // flush.
    flushScheduled_ = false;
    if (!unsaved_.empty()) synchronize();
  });
}

void UserDefaults::applyUnsaved() {
  for (const auto& [key, change] : unsaved_) {
    if (change) {
      values_.insert(key, *change);
    } else {
      values_.remove(key);
    }
  }
}

bool UserDefaults::synchronize() {
  // Take in what another process wrote since we last looked, keeping our unsaved changes on top.
  if (currentStamp() != stamp_) {
    QVariantMap before;
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) before.insert(it.key(), objectForKey(it.key()));
    load();
    applyUnsaved();
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) {
      if (!before.contains(it.key())) before.insert(it.key(), registered_.value(it.key()));
    }
    notifyIfChanged(before);
  }
  if (unsaved_.empty()) return true;
  if (unreadable_) {
    load();
    applyUnsaved();
    if (unreadable_) return false;
  }
  if (!PrivateFolder::make(folder_)) {
    QLOG_ERROR("defaults domain {}: cannot create the folder {}", domain_, folder_);
    return false;
  }
  QString error;
  if (!PropertyList::writeDictionary(filePath(), values_, &error)) {
    QLOG_ERROR("defaults domain {}: could not save: {}", domain_, error);
    return false;
  }
  unsaved_.clear();
  stamp_ = currentStamp();
  return true;
}

void UserDefaults::notifyIfChanged(const QVariantMap& before) {
  // Handlers are copied out first because one may add or remove observers, which would disturb the
  // loop over the map. A handler removed by an earlier one in the same round is therefore still
  // called.
  std::vector<ChangeHandler> toCall;
  for (const auto& [token, entry] : observers_) {
    const auto& [key, handler] = entry;
    if (before.contains(key) && before.value(key) != objectForKey(key)) toCall.push_back(handler);
  }
  for (auto& handler : toCall) handler();
}

int UserDefaults::observe(const QString& key, ChangeHandler handler) {
  // Tokens count up from 1 and are not reused, and the map is ordered by them, so handlers run in
  // the order they were registered.
  const int token = nextToken_++;
  observers_.emplace(token, std::make_pair(key, std::move(handler)));
  return token;
}

void UserDefaults::removeObservation(int token) { observers_.erase(token); }

}  // namespace quillet
