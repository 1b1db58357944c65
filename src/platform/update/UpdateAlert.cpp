#include "platform/update/UpdateAlert.h"

#include "platform/update/Updater.h"

namespace quillet {
namespace {

// `text` when it fits in `maximum` characters, else as much of its start as fits beside a marked cut;
// a character made of two UTF-16 units is never split.
QString cut(const QString& text, qsizetype maximum) {
  if (text.size() <= maximum) return text;
  qsizetype keep = maximum - 1;
  if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
  return text.left(keep) + QChar(0x2026);
}

}  // namespace

QString UpdateAlert::shownVersion(const AppcastItem& item) {
  return cut(item.displayVersionString.isEmpty() ? item.versionString : item.displayVersionString,
             kMaximumVersionLength);
}

UpdateAlert UpdateAlert::updateAvailable(const AppcastItem& item, const QString& currentVersion) {
  return {Kind::UpdateAvailable, QStringLiteral("Version %1 is available").arg(shownVersion(item)),
          QStringLiteral("You have version %1. Download saves the new version in your Downloads folder; "
                         "Quillet does not open or install it.")
              .arg(currentVersion)};
}

UpdateAlert UpdateAlert::upToDate(const QString& currentVersion) {
  return {Kind::UpToDate, QStringLiteral("Quillet is up to date"),
          QStringLiteral("Version %1 is the newest version available.").arg(currentVersion)};
}

UpdateAlert UpdateAlert::checkFailed(const UpdateError& error) {
  return {Kind::CheckFailed, QStringLiteral("Quillet could not check for updates"),
          cut(error.description, kMaximumReasonLength)};
}

UpdateAlert UpdateAlert::downloaded(const AppcastItem& item, const QString& path) {
  QString details = QStringLiteral("It was saved as %1. Quillet does not open or install it: install it with "
                                   "your package manager.")
                        .arg(path);
  if (item.contentLength >= 0) {
    // The comparison itself is made in Updater::downloadEnded, which fails the download on a
    // difference. An announced 0 counts as a given size; -1 does not.
    details += QStringLiteral("\n\nIts size matches the feed's, %1 bytes.").arg(item.contentLength);
  } else {
    details += QStringLiteral("\n\nThe feed gives no size to check it against.");
  }
  // Said plainly: a signature that nobody checked proves nothing.
  if (item.isSigned()) {
    details += QStringLiteral("\n\nThe feed signs this file, but Quillet has no key to check the signature "
                              "with, so the signature was not verified.");
  } else {
    details += QStringLiteral("\n\nThe feed gives no signature for this file.");
  }
  return {Kind::Downloaded, QStringLiteral("Version %1 was downloaded").arg(shownVersion(item)), details};
}

UpdateAlert UpdateAlert::downloadFailed(const UpdateError& error) {
  return {Kind::DownloadFailed, QStringLiteral("The update could not be downloaded"),
          cut(error.description, kMaximumReasonLength)};
}

UpdateAlert UpdateAlert::checkRunning() {
  return {Kind::CheckRunning, QStringLiteral("Quillet is already checking for updates"),
          QStringLiteral("The check that runs shows what it finds when it ends.")};
}

}  // namespace quillet
