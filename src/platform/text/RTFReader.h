#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/text/AttributedString.h"

namespace quillet {

// Decodes RTF as the macOS text system writes it (and the usual RTF around it) into an
// AttributedString: font table by PostScript name, colour table, \fsN (half points) and \fsmilliN,
// \b \i \ul \strike \cf \plain, \pard paragraph properties, \par and backslash-newline, \tab,
// \line, \'hh in the declared code page (\ansicpgN, \fcharsetN), \ucN + \uN (negative values,
// surrogate pairs, fallback skipping), HYPERLINK fields as links, and {\NeXTGraphic NAME ...}
// attachments as U+FFFC characters carrying an Attachment whose contents are left empty (the package
// reader fills them in). Every {\*...} destination and the known non-text ones are skipped; unknown
// control words are ignored.
//
// What it makes of character formatting: a font attribute appears once text has a font (\fN), a size
// or bold/italic; \ul and \strike become the extras "NSUnderline" and "NSStrikethrough" (value 1).
// A paragraph style appears only where the paragraph properties differ from the defaults.
//
// The input may be hostile. Damaged RTF (truncated, unbalanced groups, absurd numbers, \bin past the
// end, unknown code pages) gives whatever text could be read, with the damage in `warning`; nesting
// deeper than a few hundred groups is read flat; memory stays proportional to the input. Unpaired
// surrogates become U+FFFD.
namespace RTFReader {

// The extras keys under which underline and strike-through travel (the text system's own names).
inline constexpr const char* kUnderlineKey = "NSUnderline";
inline constexpr const char* kStrikethroughKey = "NSStrikethrough";

// nullopt when `rtf` is not RTF at all (it must start with "{\rtf"); empty bytes give an empty string.
std::optional<AttributedString> read(const QByteArray& rtf, QString* warning = nullptr);

}  // namespace RTFReader
}  // namespace quillet
