/*
 * Runs window descriptions through ApplicationIdentity::resolve() against a small registry of
 * desktop files and checks which application id comes out, from exact matches down to a cleaned-up
 * window class or an empty string.
 */
#include "platform/workspace/ApplicationIdentity.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/desktop/ApplicationRegistry.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

TEST(ApplicationIdentityTest, ResolvesWindowsInTheDocumentedOrder) {
  // The folder is deleted with its files when the test ends. They are written before the registry
  // is built on it.
  QTemporaryDir apps;
  const auto add = [&](const char* file, const char* text) { test::writeFile(apps.filePath(file), text); };
  add("org.gnome.gedit.desktop", "[Desktop Entry]\nType=Application\nName=gedit\nExec=gedit %U\n");
  add("debian-xterm.desktop", "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\nStartupWMClass=XTerm\n");
  add("firefox.desktop", "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox-esr %u\n");
  // The id, the display name and the program differ here, so the "tool-bin" row can match only on
  // the last part of the Exec path.
  add("org.example.Tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=/opt/tool/bin/tool-bin\n");
  const ApplicationRegistry registry({apps.path()});

  struct Case {
    WindowIdentity window;
    const char* expected;
  };
  // Each row fails the earlier steps: org.gnome.Unknown has no desktop file, so XTerm is found by
  // StartupWMClass. In cleaning a class, leading dots go and each unsuitable character becomes one
  // underscore: "a\nb c/é" gives "a_b_c__", with é counted once despite its two bytes. A class one
  // character over the limit yields nothing rather than a shortened id.
  const std::vector<Case> cases = {
      {{"org.gnome.gedit", "gedit", "Gedit", "gedit"}, "org.gnome.gedit"},          // GTK application id
      {{"org.gnome.Unknown", "xterm", "XTerm", "xterm"}, "debian-xterm"},           // StartupWMClass
      {{"", "Navigator", "Firefox", "firefox-esr"}, "firefox"},                     // class, lower-cased
      {{"", "xterm", "AlphaTerm", "xterm"}, "debian-xterm"},                        // the program run
      {{"", "tool", "ToolWindow", "tool-bin"}, "org.example.Tool"},                 // the program run
      {{"", "main", "SomeApp", "someapp"}, "SomeApp"},                              // the class itself
      {{"", "", "", ""}, ""},                                                       // nothing to go on
      {{"../../etc", "x", "../../etc/passwd", ""}, "_.._etc_passwd"},               // made safe
      {{"", "", "....", ""}, ""},                                                   // nothing left
      {{"", "", "a\nb c/\xc3\xa9", ""}, "a_b_c__"},
      {{"", "", QString(ApplicationIdentity::kMaxLength + 1, QLatin1Char('a')), ""}, ""},  // over-long
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplicationIdentity::resolve(c.window, registry), QString::fromUtf8(c.expected)) << c.window.wmClass.toStdString();
  }
}

}  // namespace
}  // namespace quillet
