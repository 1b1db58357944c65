#pragma once

#include <QString>

namespace quillet {

// Text conversions of document ids for the note-file layout.
class URLtoPathConverter {
 public:
  URLtoPathConverter() = delete;

  static constexpr const char* kFinderBundleID = "com.apple.finder";
  static constexpr const char* kPathFinderBundleID = "com.cocoatech.PathFinder";

  // Finder and Path Finder name their documents by HFS path.
  static bool isFinderBundleID(const QString& bundleID);

  // Whether the document id is a URL string with a scheme (such notes use the flat layout).
  static bool isURLWithDocID(const QString& docID);

  // The POSIX path of the folder an HFS path names: percent-escaped and ending in "/". A path on
  // the startup volume starts at "/", one on another volume under "/Volumes/<name>/"; "::" climbs
  // one folder as in HFS. An empty string gives the empty string.
  static QString posixPathFromHfsPath(const QString& hfsPath);
  static QString posixPathFromHfsPath(const QString& hfsPath, const QString& startupVolumeName);

  // The relative name of a note in the hierarchical layout. A document id that is not a URL
  // string comes back unchanged (and is logged, once per id). Except for Finder's, whose HFS
  // paths arrive already escaped, a document id without a scheme has its "%", "#" and "?"
  // escaped before it is parsed, so that the path comes back literally and "C#", "C?x" and "C"
  // stay apart.
  static QString hierarchalStringFor(const QString& bundleID, const QString& docID);
};

}  // namespace quillet
