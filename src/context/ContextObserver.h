// Floor context/: the context engine - what is in front, the retrieval scripts; no widget.
// Includes store/ and platform/ only; the script browser's windows live in scriptbrowser/.
#pragma once

#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "context/DocumentRetriever.h"
#include "platform/workspace/FrontmostAppSource.h"
#include "platform/workspace/RunningApplication.h"
#include "store/NoteContext.h"

namespace quillet {

class GlobalEventTracker;
class NotificationCenter;
class PreferencesManager;
class ScriptManager;
class ScriptRunner;
struct Notification;

// The one source of the current context: the application in front and, where its retrieval
// script can tell, the document of its window in front. Every change is announced with
// "ContextChanged". Another window of the same application is probed again; so is a new title
// of the window in front, when the application's notes follow its documents. A switch to another
// process of the application whose context it is (a second terminal) announces only what its
// probe finds, as another window would.
class ContextObserver : public DocumentRetrieverClient {
 public:
  struct Notifications {
    static constexpr const char* ContextChanged = "ContextChanged";
  };
  // Posted by the title strip on every assignment of document mode. While a context is being
  // announced it asks for nothing: that context is the newest answer there is, and the probe
  // would only repeat the one that found it; nor while the window in front is being asked about.
  static constexpr const char* kDocModeEntered = "DocModeEntered";
  // Posted by the note window as the user brings it up (its shortcut, the status icon). Nothing
  // need have told of the document in front since the last look (a `cd` in a terminal whose
  // title does not show it): it is looked up again, and the answer is in before the post returns,
  // keys typed meanwhile held back, so that they go to that document's note.
  static constexpr const char* kNoteWindowShowing = "NoteWindowShowing";
  // How long a window title keeps still before it is probed.
  static constexpr int kTitleQuietMs = 120;
  // The longest wait for that answer: past it, a retrieval script is ended anyway.
  static constexpr int kShowingLookUpLimitMs = 6000;

  ContextObserver(FrontmostAppSource& workspace, GlobalEventTracker& tracker, ScriptManager& scripts,
                  ScriptRunner& runner, PreferencesManager& preferences, NotificationCenter& center,
                  QString ownBundleIdentifier);
  ~ContextObserver() override;
  ContextObserver(const ContextObserver&) = delete;
  ContextObserver& operator=(const ContextObserver&) = delete;

  static ContextObserver& shared();

  const NoteContext& currentContext() const { return currentContext_; }
  const std::optional<RunningApplication>& foregroundApp() const { return foregroundApp_; }
  DocumentRetriever& documentRetriever() { return *documentRetriever_; }

  void handleLeftClick(const Notification& notification);
  void handleDocModeSwitch();
  void handleNoteWindowShowing();
  bool shouldProbe() const;
  bool canProbe() const;
  void probeDocument();

  void retrieved(const QString& docID, const QString& appID, const RunningApplication& window) override;
  void failed(const QString& appID, const QString& reason, const RunningApplication& window) override;

 private:
  void frontChanged(const RunningApplication& app, FrontmostAppSource::Change change);
  void reportStartFront();
  void handleTitleChange();
  void setForegroundApp(const RunningApplication& app);
  void setCurrentContext(const NoteContext& context);
  bool debugMode() const;
  // A report for an application, or a window of it, that is no longer in front would show the
  // note of another application or document: two terminals of one application are two folders.
  bool isStale(const QString& appID, const RunningApplication& window, const char* what) const;
  // Whether the window in front, under the title it has now, is what the probe still under way
  // asks about (its answer not yet handed out).
  bool isAlreadyAsked() const;

  FrontmostAppSource& workspace_;
  GlobalEventTracker& tracker_;
  ScriptManager& scripts_;
  PreferencesManager& preferences_;
  NotificationCenter& center_;
  QString ownBundleIdentifier_;
  std::unique_ptr<DocumentRetriever> documentRetriever_;
  // The window in front of the foreground application, with its title as it is now.
  std::optional<RunningApplication> foregroundApp_;
  std::optional<RunningApplication> lastProbed_;  // the window the newest probe asks about
  NoteContext currentContext_;
  int workspaceHandler_ = 0;
  bool hasSeenFront_ = false;  // a report came before the one of the start
  bool announcing_ = false;    // "ContextChanged" is being posted
  bool lookingUp_ = false;     // the note window waits for the document in front
  QTimer titleProbe_;
};

}  // namespace quillet
