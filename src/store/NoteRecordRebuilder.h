#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {

class ObjectStore;
class RTFFileManager;

// Lists the note files again in a store that has lost its records (it is new, or its file had to
// be kept aside): each context note under the Quillets folder whose application and document id
// its place gives back, and each free-standing note in the Notes folder. Only records are written;
// no note file is created, moved or changed. A file no record can be made for is logged and left
// as it is.
//
// A place gives its note back when the layout, run forwards on the application and document id
// read from it, leads to that very file. The application comes from the folder's name: an
// application note names its application outright ("<folder>/<bundle id>/ Note.rtfd"), and the
// installed applications whose display name the folder bears are tried for the rest.
class NoteRecordRebuilder {
 public:
  struct Report {
    int contextNotes = 0;       // records added
    int freeStandingNotes = 0;  // records added
    QStringList unplaced;       // note files left without a record
  };
  struct Placement {
    QString bundleID;
    QString docID;
  };

  explicit NoteRecordRebuilder(ObjectStore& store);
  NoteRecordRebuilder(ObjectStore& store, const RTFFileManager& files);

  Report rebuild();

  // The note whose file is `relative` (".rtfd" included) in the application folder `folderName`,
  // trying `knownBundleIDs` before the installed applications of that name.
  std::optional<Placement> placeContextNote(const QString& folderName, const QString& relative,
                                            const QStringList& knownBundleIDs = {}) const;

 private:
  bool leadsTo(const QString& bundleID, const QString& docID, const QString& path) const;
  void rebuildContextNotes(Report& report);
  void rebuildFreeStandingNotes(Report& report);
  // Adds the records in one transaction; when it fails, their files count as unplaced.
  template <class T>
  int storeAll(const std::vector<std::shared_ptr<T>>& records, const QStringList& paths, Report& report);

  ObjectStore& store_;
  const RTFFileManager& files_;
  QString quilletsFolder_;
};

}  // namespace quillet
