#pragma once

#include <QByteArray>

#include "platform/text/AttributedString.h"

namespace quillet {

// Encodes an AttributedString as RTF in the dialect the macOS text system writes, so that both it and
// RTFReader read it back with the same text and, for every character, the same font (family,
// PostScript name, size, bold, italic), colour and link. The header is always
//
//   {\rtf1\ansi\ansicpg1252\cocoartf2822
//   \cocoatextscaling0\cocoaplatform0{\fonttbl\f0\fswiss\fcharset0 Helvetica;...}
//   {\colortbl;\red255\green255\blue255;...}
//   \pard\pardirnatural\partightenfactor0
//
// with the fonts (by PostScript name) and colours the text uses. A font whose PostScript name does not
// lead back to its family (one that is not installed, with blanks in its family) also carries the
// family as {\*\falt Family}, which other readers skip. Bold and italic text carries \b and \i
// even when its font's name says so ("\f1\b" for Helvetica-Bold), and \b0 and \i0 where they end. Text outside printable ASCII is
// written as \uc0\uN (UTF-16 units, unsigned), a line feed as backslash-newline, U+2028 as \line.
// Paragraph styles are written as \pard properties (to the nearest twip), underline and
// strike-through from the extras RTFReader names, attachment characters as
// {{\NeXTGraphic NAME \widthW \heightH ...}¬} naming the attachment's file (the package writer puts
// the file beside it). The cursor and font-size-number attributes are not written.
namespace RTFWriter {

QByteArray write(const AttributedString& text);

}  // namespace RTFWriter
}  // namespace quillet
