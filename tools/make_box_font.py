#!/usr/bin/python3
"""Writes the task-box font: family "Zereredore", PostScript name "Zereredore-Regular".

"!" is an empty task box and '"' a ticked one; a space is there so that "! " lays out. The output
is byte-for-byte the same on every run (timestamps come from SOURCE_DATE_EPOCH, 0 when unset).

Usage: make_box_font.py OUTPUT.ttf
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampSinceEpoch
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS = 1000
ADVANCE = 800
FAMILY = "Zereredore"
STYLE = "Regular"
POSTSCRIPT = "Zereredore-Regular"

# The box: an outer square with a square hole (the stroke), sitting on the baseline.
OUTER = [(100, 0), (100, 600), (700, 600), (700, 0)]
INNER = [(170, 70), (630, 70), (630, 530), (170, 530)]
TICK = [(190, 310), (245, 365), (350, 255), (560, 480), (615, 425), (350, 140)]


def signed_area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2


def oriented(points, clockwise):
    # TrueType fills clockwise contours; a hole runs the other way.
    is_clockwise = signed_area(points) < 0
    return points if is_clockwise == clockwise else list(reversed(points))


def glyph(*contours):
    pen = TTGlyphPen(None)
    for points, clockwise in contours:
        points = oriented(points, clockwise)
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = sys.argv[1]
    stamp = timestampSinceEpoch(int(os.environ.get("SOURCE_DATE_EPOCH", "0")))

    builder = FontBuilder(UNITS, isTTF=True)
    order = [".notdef", "space", "exclam", "quotedbl"]
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({0x20: "space", 0x21: "exclam", 0x22: "quotedbl"})
    empty = TTGlyphPen(None).glyph()
    box = [(OUTER, True), (INNER, False)]
    builder.setupGlyf({
        ".notdef": glyph(*box),
        "space": empty,
        "exclam": glyph(*box),
        "quotedbl": glyph(*box, (TICK, True)),
    })
    metrics = {name: (ADVANCE, 0 if name == "space" else 100) for name in order}
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({
        "familyName": FAMILY,
        "styleName": STYLE,
        "uniqueFontIdentifier": POSTSCRIPT + " 1.000",
        "fullName": FAMILY + " " + STYLE,
        "version": "Version 1.000",
        "psName": POSTSCRIPT,
    })
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0,
                     usWinAscent=800, usWinDescent=200, achVendID="NONE")
    builder.setupPost()
    builder.updateHead(created=stamp, modified=stamp)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    temporary = output + ".part"
    builder.save(temporary)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
