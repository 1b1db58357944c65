#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "context/DocumentRetriever.h"
#include "context/NoteContext.h"
#include "platform/workspace/RunningApplication.h"

namespace quillet {

class FrontmostAppSource;
class GlobalEventTracker;
class NotificationCenter;
class PreferencesManager;
class ScriptManager;
class ScriptRunner;
struct Notification;

// The one source of the current context: the application in front and, where its retrieval
// script can tell, its document. Every change is announced with "ContextChanged".
class ContextObserver : public DocumentRetrieverClient {
 public:
  struct Notifications {
    static constexpr const char* ContextChanged = "ContextChanged";
  };
  // Posted by the title strip whenever it enters document mode.
  static constexpr const char* kDocModeEntered = "DocModeEntered";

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
  bool shouldProbe() const;
  bool canProbe() const;
  void probeDocument();

  void retrieved(const QString& docID, const QString& appID, const RunningApplication& window) override;
  void failed(const QString& appID, const QString& reason, const RunningApplication& window) override;

 private:
  void applicationActivated(const RunningApplication& app);
  void setForegroundApp(const RunningApplication& app);
  void setCurrentContext(const NoteContext& context);
  bool debugMode() const;
  // A report for an application, or a window of it, that is no longer in front would show the
  // note of another application or document: two terminals of one application are two folders.
  bool isStale(const QString& appID, const RunningApplication& window, const char* what) const;

  FrontmostAppSource& workspace_;
  GlobalEventTracker& tracker_;
  ScriptManager& scripts_;
  PreferencesManager& preferences_;
  NotificationCenter& center_;
  QString ownBundleIdentifier_;
  std::unique_ptr<DocumentRetriever> documentRetriever_;
  std::optional<RunningApplication> foregroundApp_;
  NoteContext currentContext_;
  int workspaceHandler_ = 0;
};

}  // namespace quillet
