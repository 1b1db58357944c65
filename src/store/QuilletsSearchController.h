#pragma once

#include <QHash>
#include <cstdint>
#include <memory>
#include <vector>

#include "store/NoteTextCache.h"
#include "store/Quillet.h"
#include "store/SearchController.h"

namespace quillet {

class ApplicationRegistry;
class NoteFileAccess;
class ObjectStore;

// The search over context notes: by the application's display name, by the document id and by
// the note's text, each compared in lower case.
class QuilletsSearchController : public SearchController {
 public:
  struct SearchFields {
    static constexpr std::uint64_t App = 1;
    static constexpr std::uint64_t Doc = 2;
    static constexpr std::uint64_t Note = 4;
  };

  // Opens the application's store; without one it finds nothing.
  QuilletsSearchController();
  QuilletsSearchController(std::shared_ptr<ObjectStore> db, NotificationCenter& center);

  // The last refresh's results, without the records deleted since: the note-text matches, then
  // the application matches, then the document matches, so a note matching twice is listed twice.
  std::vector<std::shared_ptr<Quillet>> results() const { return withoutDeleted(results_); }

  std::vector<std::shared_ptr<Quillet>> appResults();
  std::vector<std::shared_ptr<Quillet>> docResults();
  std::vector<std::shared_ptr<Quillet>> noteResults();

  void filterApps(QAction* sender) { toggleField(sender, SearchFields::App); }
  void filterDocs(QAction* sender) { toggleField(sender, SearchFields::Doc); }
  void filterNotes(QAction* sender) { toggleField(sender, SearchFields::Note); }

  void setDatabase(std::shared_ptr<ObjectStore> db) { db_ = std::move(db); }

 protected:
  void computeResults() override;

 private:
  using Quillets = std::vector<std::shared_ptr<Quillet>>;
  Quillets all() const;
  Quillets appMatches(const Quillets& all, const QString& lowered);
  Quillets docMatches(const Quillets& all, const QString& lowered);
  Quillets noteMatches(const Quillets& all, const QString& lowered);
  const QString& displayName(const QString& bundleID);
  const QString& loweredDisplayName(const QString& bundleID);
  void forgetNamesIfStale();

  std::shared_ptr<ObjectStore> db_;
  Quillets results_;
  NoteTextCache texts_;

  // Display names cost a look at the installed applications; while one search goes on they are
  // kept until the applications' desktop-file folders change, so typing does not look every
  // application up again.
  QHash<QString, QString> displayNames_;
  QHash<QString, QString> loweredNames_;
  const ApplicationRegistry* namesFrom_ = nullptr;
  std::uint64_t namesVersion_ = 0;
  std::uint64_t namesForgotten_ = 0;  // how often the names were let go: a path made since still stands
  // A note's file path follows from its pair and its application's display name; its text is
  // found again through the hint, without a look-up by path. What a note-text scan reads comes
  // first.
  struct Location {
    QString path;
    std::uint64_t pathNames = 0;  // `namesForgotten_` when the path was last checked
    NoteTextCache::Hint text;
    QString bundleID, docID, loweredDocID, displayName;
  };
  // The records of the last scan and their locations, side by side in the records' order, so that
  // a scan reads memory in order. The records stay alive, so the next scan finds them made (and
  // a record's address names no other record). The locations are drawn from the records again
  // only when the store hands out other records or has begun a write since: a stored record's
  // fields change only inside one.
  Quillets linedUp_;
  std::vector<Location> locations_;
  const ObjectStore* linedUpIn_ = nullptr;
  std::uint64_t linedUpWrites_ = 0;
  const NoteFileAccess* locationsFrom_ = nullptr;
  void lineUp(const Quillets& records);
  Location& withPath(Location& location);
};

}  // namespace quillet
