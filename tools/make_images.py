#!/usr/bin/python3
"""Draws Quillet's images as SVG files: the themed buttons and mode arrows of the note window (eight
kinds for each of the six themes), the three status icons, the application icon and the emblem the
file managers draw on a file that has a note.

Run from anywhere: /usr/bin/python3 tools/make_images.py
The output is fully determined by this file, so the committed images can be regenerated and diffed.
"""

import math
import os

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(TOP, "resources", "images")
ICONS = os.path.join(TOP, "resources", "icons")

# Each theme's text colour: the buttons are drawn in it, so they read on that theme's note body.
# Must match the themes of src/notewindow/QLTheme.cpp (a test compares the drawn colours).
THEME_TEXT_COLOURS = [
    ("Yellow", "#443401"),
    ("Purple", "#8D99B1"),
    ("White", "#474747"),
    ("Blue", "#1A5A5A"),
    ("Green", "#385818"),
    ("Pink", "#743434"),
]

SIDE = 18  # the note window's buttons are 18 x 18


def n(v):
    """A coordinate in short, stable text."""
    text = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def svg(width, height, body):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">\n{body}</svg>\n'
    )


def stroke(colour, width, d):
    return (
        f'  <path d="{d}" fill="none" stroke="{colour}" stroke-width="{n(width)}" '
        f'stroke-linecap="round" stroke-linejoin="round"/>\n'
    )


def fill(colour, d, rule="nonzero"):
    return f'  <path d="{d}" fill="{colour}" fill-rule="{rule}"/>\n'


def list_lines(colour):
    return "".join(stroke(colour, 1.6, f"M7.5 {n(y)} H15.5") for y in (4.5, 9, 13.5))


def bold(c):
    return stroke(c, 2.2, "M5 3 H10 A3.25 3.25 0 0 1 10 9.5 H5 Z M5 9.5 H10.75 A3.25 3.25 0 0 1 10.75 16 H5 Z")


def italic(c):
    return stroke(c, 1.8, "M11 3 L7 15 M8.5 3 H13.5 M4.5 15 H9.5")


def bullet_list(c):
    dots = "".join(f'  <circle cx="3.5" cy="{n(y)}" r="1.6" fill="{c}"/>\n' for y in (4.5, 9, 13.5))
    return dots + list_lines(c)


def numbered_list(c):
    digits = (
        "M2.9 3.3 L3.9 2.6 V6.4 "  # 1
        "M2.6 8 Q3.2 7.1 4.1 7.2 Q5.3 7.5 4.8 8.6 L2.6 10.9 H5.1 "  # 2
        "M2.6 12 H4.9 L3.7 13.4 Q5.2 13.5 5.1 14.7 Q4.8 15.9 2.6 15.4"  # 3
    )
    return stroke(c, 1.1, digits) + list_lines(c)


def todo_list(c):
    boxes = "".join(f'  <rect x="1.9" y="{n(y - 1.6)}" width="3.2" height="3.2" rx="0.6" fill="none" '
                    f'stroke="{c}" stroke-width="1.1"/>\n' for y in (4.5, 9, 13.5))
    check = stroke(c, 1.1, "M2.5 4.5 L3.3 5.4 L4.7 3.5")
    return boxes + check + list_lines(c)


def settings(c):
    teeth, outer, inner, hole = 8, 7.6, 5.6, 2.4
    points = []
    for i in range(teeth * 4):
        angle = 2 * math.pi * i / (teeth * 4) - math.pi / 2
        radius = outer if i % 4 in (0, 1) else inner
        points.append((9 + radius * math.cos(angle), 9 + radius * math.sin(angle)))
    gear = "M" + " L".join(f"{n(x)} {n(y)}" for x, y in points) + " Z"
    ring = f" M{n(9 + hole)} 9 A{n(hole)} {n(hole)} 0 1 0 {n(9 - hole)} 9 A{n(hole)} {n(hole)} 0 1 0 {n(9 + hole)} 9 Z"
    return fill(c, gear + ring, "evenodd")


def app_mode_arrow(c):
    # Shown at the right end in application mode: points on to the document's note.
    return stroke(c, 2, "M7 4 L12 9 L7 14")


def doc_mode_arrow(c):
    # Shown at the left end in document mode: points back to the application's note.
    return stroke(c, 2, "M11 4 L6 9 L11 14")


KINDS = [
    ("boldButtonImageFor", bold),
    ("italicButtonImageFor", italic),
    ("bulletListButtonImageFor", bullet_list),
    ("numberedListButtonImageFor", numbered_list),
    ("todoListButtonImageFor", todo_list),
    ("settingsButtonImageFor", settings),
    ("appModeArrowFor", app_mode_arrow),
    ("docModeArrowFor", doc_mode_arrow),
]

# Status icons: one light stroke over a dark halo, so they read on light and dark panels alike.
STATUS_SIDE = 22
SHEET = "M5 2.5 H13.5 L18 7 V19.5 H5 Z M13.5 2.5 V7 H18"
STATUS_ICONS = {
    "statusBarIcon": SHEET,  # the current context has no note
    "statusBarHasNotesIcon": SHEET + " M8 10.5 H15 M8 13.5 H15 M8 16.5 H12.5",  # it has one
    "statusBarIconHasTodos": SHEET + " M8 13 L10.5 15.5 L15 10",  # it has to-dos
}


def status_icon(d):
    return stroke("#1E1E1E", 3.4, d).replace("/>", ' stroke-opacity="0.55"/>') + stroke("#F2F2F2", 1.5, d)


def application_icon():
    return (
        "  <defs>\n"
        '    <linearGradient id="body" x1="0" y1="0" x2="0" y2="1">\n'
        '      <stop offset="0" stop-color="#FFF5CC"/>\n'
        '      <stop offset="1" stop-color="#FFECAF"/>\n'
        "    </linearGradient>\n"
        "  </defs>\n"
        '  <path d="M20 12 H90 L112 34 V112 A6 6 0 0 1 106 118 H20 A6 6 0 0 1 14 112 V18 A6 6 0 0 1 20 12 Z" '
        'fill="url(#body)" stroke="#A49876" stroke-width="3"/>\n'
        '  <path d="M90 12 V28 A6 6 0 0 0 96 34 H112" fill="#FFFFFF" fill-opacity="0.7" stroke="#A49876" '
        'stroke-width="3" stroke-linejoin="round"/>\n'
        + "".join(stroke("#443401", 5, f"M30 {y} H{x}").replace("/>", ' stroke-opacity="0.75"/>')
                  for y, x in ((52, 96), (70, 96), (88, 74)))
        # a pen lying across the corner of the note
        + stroke("#465267", 7, "M78 106 L110 74")
        + fill("#443401", "M70 114 L74 101 L83 110 Z")
    )


def emblem_icon():
    """The application icon's note and pen, simplified to read at 16 pixels over any file icon."""
    return (
        '  <path d="M3 1.5 H10 L13.5 5 V14.5 H3 Z" fill="#FFF0B8" stroke="#6E6346" stroke-width="1" '
        'stroke-linejoin="round"/>\n'
        '  <path d="M10 1.5 V5 H13.5" fill="#FFFFFF" fill-opacity="0.7" stroke="#6E6346" stroke-width="1" '
        'stroke-linejoin="round"/>\n'
        + "".join(stroke("#443401", 1.2, f"M5 {y} H{x}").replace("/>", ' stroke-opacity="0.75"/>')
                  for y, x in ((7, 11.5), (9.5, 11.5)))
        + stroke("#FFFFFF", 3, "M9.8 13.6 L14.6 8.8")
        + stroke("#465267", 1.8, "M9.8 13.6 L14.6 8.8")
        + fill("#443401", "M8.2 15.4 L8.9 12.9 L10.7 14.7 Z")
    )


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    for theme, colour in THEME_TEXT_COLOURS:
        for prefix, draw in KINDS:
            write(IMAGES, f"{prefix}{theme}Theme.svg", svg(SIDE, SIDE, draw(colour)))
    for name, d in STATUS_ICONS.items():
        write(IMAGES, f"{name}.svg", svg(STATUS_SIDE, STATUS_SIDE, status_icon(d)))
    write(ICONS, "com.quilletapp.Quillet.svg", svg(128, 128, application_icon()))
    write(ICONS, "emblem-quillet.svg", svg(16, 16, emblem_icon()))


if __name__ == "__main__":
    main()
