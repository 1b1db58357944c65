#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <memory>

namespace quillet {

// Labels for the preference panes: plain text, no frame, no background, not selectable.
struct UILabelWannabe {
  static constexpr std::uint32_t kPrefsLabelColor = 0xDDE9FF;
  static constexpr qreal kPrefsLabelPointSize = 13;

  // The system font at 13 points in the panes' light label colour.
  static std::unique_ptr<QLabel> qlPrefsLabel();
  static std::unique_ptr<QLabel> labelWithFont(const QFont& font, const QColor& textColor);
};

}  // namespace quillet
