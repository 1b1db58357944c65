#pragma once

// A real CustomTextView with its TextProcessor, installed as the editor installs it, and a small
// notation for texts with boxes and selections:
//   "☐" an unchecked box glyph, "☑" a checked one (the box font's "!" and quotation mark),
//   "|" the caret, "[" and "]" the bounds of a selected range (several pairs for several ranges).
// Every other character is body text in the default font and the theme's text colour.

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "notewindow/CustomTextView.h"
#include "notewindow/TextProcessor.h"
#include "notewindow/ThemeManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "store/PreferencesManager.h"
#include "support/TestSupport.h"

namespace quillet {
inline void PrintTo(const AttributedString& s, std::ostream* os) { *os << describe(s).toStdString(); }
inline void PrintTo(const TextRange& r, std::ostream* os) { *os << "{" << r.location << ", " << r.length << "}"; }
}  // namespace quillet

namespace quillet::test {

inline constexpr char16_t kUncheckedMark = u'☐';
inline constexpr char16_t kCheckedMark = u'☑';

class TextEngineFixture : public ::testing::Test {
 protected:
  TextEngineFixture() {
    // Tests of one process share the defaults file.
    preferences.setDefaultFontName(QStringLiteral("Helvetica"));
    preferences.setDefaultFontSize(14);
    themes.setCurrentTheme(QLTheme::purpleTheme());
    view.resize(480, 320);
    view.show();  // clicks and pointer shapes need the laid-out text
    processor.setTextView(&view);
    body = view.typingAttributes();
  }

  AttributedString decode(const QString& notation, std::vector<TextRange>* selections = nullptr) const {
    AttributedString text;
    std::vector<TextRange> ranges;
    int openedAt = -1;
    for (QChar c : notation) {
      if (c == QLatin1Char('|')) {
        ranges.push_back({text.length(), 0});
      } else if (c == QLatin1Char('[')) {
        openedAt = text.length();
      } else if (c == QLatin1Char(']')) {
        ranges.push_back({openedAt, text.length() - openedAt});
      } else if (c == QChar(kUncheckedMark)) {
        text.append(TextProcessor::taskUncheckedStringWith(body, 14).substring({0, 1}));
      } else if (c == QChar(kCheckedMark)) {
        text.append(TextProcessor::taskCheckedStringWith(body, 14).substring({0, 1}));
      } else {
        text.append(AttributedString(QString(c), body));
      }
    }
    if (selections) *selections = ranges;
    return text;
  }

  void load(const QString& notation) {
    std::vector<TextRange> selections;
    view.setAttributedString(decode(notation, &selections));
    if (!selections.empty()) view.setSelectedRanges(selections);
  }

  static QString encode(const AttributedString& text, const std::vector<TextRange>& selections = {}) {
    QString out;
    const auto marksAt = [&](int position) {
      for (const TextRange& r : selections) {
        if (r.length == 0 && r.location == position) out += QLatin1Char('|');
        if (r.length > 0 && r.end() == position) out += QLatin1Char(']');
      }
      for (const TextRange& r : selections) {
        if (r.length > 0 && r.location == position) out += QLatin1Char('[');
      }
    };
    for (int i = 0; i < text.length(); ++i) {
      marksAt(i);
      const QChar c = text.string().at(i);
      const auto& a = text.attributesAt(i);
      const bool boxFont = a.font && a.font->postScriptName == QLatin1String(TextProcessor::kBoxFontPostScriptName);
      if (boxFont && c == QLatin1Char('!')) out += QChar(kUncheckedMark);
      else if (boxFont && c == QLatin1Char('"')) out += QChar(kCheckedMark);
      else out += c;
    }
    marksAt(text.length());
    return out;
  }

  QString shown() const { return encode(view.attributedString(), view.selectedRanges()); }
  QString shownText() const { return encode(view.attributedString()); }

  void pressReturn() { QTest::keyClick(&view, Qt::Key_Return); }
  void undo() { QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier); }

  NotificationCenter center;
  UserDefaults defaults{QStringLiteral("test.textengine"), configDir()};
  PreferencesManager preferences{defaults, center};
  ScopedShared<PreferencesManager> sharedPreferences{preferences};
  ThemeManager themes{preferences, center};
  ScopedShared<ThemeManager> sharedThemes{themes};
  CustomTextView view;
  TextProcessor processor;
  TextAttributes body;
};

// Counts the view's textDidChange signals.
class ChangeCounter {
 public:
  explicit ChangeCounter(CustomTextView& view) {
    QObject::connect(&view, &CustomTextView::textDidChange, &context_, [this] { ++count; });
  }
  int count = 0;

 private:
  QObject context_;
};

}  // namespace quillet::test
