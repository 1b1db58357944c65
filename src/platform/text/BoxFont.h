#pragma once

#include <QString>

namespace quillet {

// The task-box font that draws the list markers "!" (an empty box) and the double quotation mark
// (a ticked box). It is generated at build time and shipped as fonts/Zereredore.ttf among the
// resources; from the build tree it is found where the build put it.
namespace BoxFont {

inline constexpr const char* kFamily = "Zereredore";
inline constexpr const char* kPostScriptName = "Zereredore-Regular";

// The font file, or an empty string when neither the installed nor the built one exists.
QString filePath();
// Adds the font to the application's font database once; later calls only report the outcome.
// Needs a QGuiApplication. Returns false (logged) when the file is missing or not a font.
bool registerFont();

}  // namespace BoxFont
}  // namespace quillet
