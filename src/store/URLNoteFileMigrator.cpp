/*
 * Checks the notes whose document id is a URL, logs those without a file, and then sets a flag in
 * the standard defaults. Findings go only to the log, so a missing file does not hold the flag
 * back. convertURLNoteFiles() does not test hasConverted() itself; that is left to the caller.
 */
#include "store/URLNoteFileMigrator.h"

#include <QFileInfo>

#include "platform/foundation/UserDefaults.h"
#include "platform/log/Logger.h"
#include "store/ItemMover.h"
#include "store/Quillet.h"
#include "store/RTFFileManager.h"
#include "store/RecordStore.h"
#include "store/URLProvider.h"
#include "store/URLtoPathConverter.h"

namespace quillet {

bool URLNoteFileMigrator::hasConverted() {
  return UserDefaults::standard().boolForKey(QLatin1String(DefaultsKeys::HasConvertedURLNotes));
}

void URLNoteFileMigrator::recordConversion() {
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setBool(QLatin1String(DefaultsKeys::HasConvertedURLNotes), true);
  // A failed write is logged and not reported to the caller; should the flag be lost, repeating
  // the check copies and changes no note file.
  if (!defaults.synchronize()) QLOG_ERROR("the defaults could not be written");
}

void URLNoteFileMigrator::convertURLNoteFiles() {
  const QString path = URLProvider::databaseFileURL().toLocalFile();
  if (QFileInfo::exists(path)) {
    const auto store = RecordStore::open(path);
    if (!store) {
      QLOG_ERROR("the store cannot be opened; the URL notes are checked at the next start");
      return;
    }
    int urlNotes = 0;
    for (const auto& note : store->objects<Quillet>()) {
      if (!URLtoPathConverter::isURLWithDocID(note->docID())) continue;
      // Counted before the location is worked out, so the total includes notes with no valid
      // location or no file.
      ++urlNotes;
      const auto location = RTFFileManager::shared().flatFileURLFor(note->appBundleID(), note->docID());
      if (!location) {
        QLOG_ERROR("the URL note {} of {} has no valid file location", note->docID(), note->appBundleID());
      } else if (!ItemMover::exists(location->toLocalFile())) {
        QLOG_INFO("the URL note {} of {} has no file yet at {}", note->docID(), note->appBundleID(),
                  location->toLocalFile());
      }
    }
    QLOG_INFO("{} URL note(s) keep their files in the flat layout", urlNotes);
  }
  recordConversion();
}

}  // namespace quillet
