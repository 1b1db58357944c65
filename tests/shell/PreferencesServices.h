#pragma once

#include <QTemporaryDir>

#include "platform/fake/FakeHotkeyGrabber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hotkeys/ShortcutBinder.h"

namespace quillet::test {

// What the preferences stand on, private to a test: defaults in a folder of its own, a notification
// center, and shortcuts held by a fake grabber (also as the shared binder, which the preferences bind with).
struct PreferencesServices {
  QTemporaryDir dir;
  NotificationCenter center;
  UserDefaults defaults{QStringLiteral("prefs-test"), dir.path()};
  FakeHotkeyGrabber grabber;
  ShortcutBinder binder{grabber};
  ScopedShared<ShortcutBinder> sharedBinder{binder};
};

}  // namespace quillet::test
