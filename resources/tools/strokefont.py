# SPDX-License-Identifier: GPL-3.0-or-later
"""A small monoline capital font drawn as SVG paths.

Glyphs sit on a grid 12 units tall (0 = cap line, 12 = base line). Drawing
letters as strokes keeps the icons and pictures free of any installed font,
so they look the same wherever they are rendered.
"""

# (advance width, path data); advance excludes the gap between letters.
import re

GLYPHS = {
    "A": (8, "M0 12 L4 0 L8 12 M1.4 7.8 L6.6 7.8"),
    "B": (8, "M0 12 L0 0 L4.8 0 A2.9 3 0 0 1 4.8 6 L0 6 M4.8 6 A3.2 3 0 0 1 4.8 12 L0 12"),
    "C": (8, "M6.83 1.76 A4 6 0 1 0 6.83 10.24"),
    "D": (8, "M0 0 L3 0 A5 6 0 0 1 3 12 L0 12 Z"),
    "E": (7, "M7 0 L0 0 L0 12 L7 12 M0 6 L5.5 6"),
    "F": (7, "M7 0 L0 0 L0 12 M0 6 L5.5 6"),
    "G": (8, "M6.83 1.76 A4 6 0 1 0 8 6.5 L4.5 6.5"),
    "H": (8, "M0 0 L0 12 M8 0 L8 12 M0 6 L8 6"),
    "I": (5, "M2.5 0 L2.5 12 M0 0 L5 0 M0 12 L5 12"),
    "J": (7, "M7 0 L7 8.5 A3.5 3.5 0 0 1 0 8.5"),
    "K": (8, "M0 0 L0 12 M8 0 L0 8 M2.6 5.4 L8 12"),
    "L": (7, "M0 0 L0 12 L7 12"),
    "M": (10, "M0 12 L0 0 L5 8 L10 0 L10 12"),
    "N": (8, "M0 12 L0 0 L8 12 L8 0"),
    "O": (8, "M4 0 A4 6 0 1 1 4 12 A4 6 0 1 1 4 0 Z"),
    "P": (8, "M0 12 L0 0 L4.8 0 A3.2 3.25 0 0 1 4.8 6.5 L0 6.5"),
    "Q": (8, "M4 0 A4 6 0 1 1 4 12 A4 6 0 1 1 4 0 Z M5 8.5 L8.5 12.5"),
    "R": (8, "M0 12 L0 0 L4.8 0 A3.2 3.25 0 0 1 4.8 6.5 L0 6.5 M4.2 6.5 L8 12"),
    "S": (8, "M7.5 1.8 C6.5 0.5 5.3 0 4 0 C1.5 0 0.3 1.4 0.3 3.2 "
             "C0.3 7 7.7 5 7.7 8.8 C7.7 10.8 6.2 12 4 12 C2.4 12 1 11.3 0.2 10"),
    "T": (8, "M0 0 L8 0 M4 0 L4 12"),
    "U": (8, "M0 0 L0 8 A4 4 0 0 0 8 8 L8 0"),
    "V": (8, "M0 0 L4 12 L8 0"),
    "W": (10, "M0 0 L2.5 12 L5 3 L7.5 12 L10 0"),
    "X": (8, "M0 0 L8 12 M8 0 L0 12"),
    "Y": (8, "M0 0 L4 6 L8 0 M4 6 L4 12"),
    "Z": (8, "M0 0 L8 0 L0 12 L8 12"),
    "0": (8, "M4 0 A4 6 0 1 1 4 12 A4 6 0 1 1 4 0 Z"),
    "1": (6, "M0.5 2.5 L3.5 0 L3.5 12 M0.5 12 L6 12"),
    "2": (8, "M0.5 3 C0.5 1.2 2 0 4 0 C6 0 7.5 1.3 7.5 3.3 C7.5 6 0 9 0 12 L8 12"),
    "3": (8, "M0.5 1.5 C1.3 0.5 2.5 0 4 0 C6 0 7.3 1.2 7.3 3 C7.3 4.8 5.8 6 4 6 "
             "C6.2 6 7.7 7.3 7.7 9 C7.7 10.8 6 12 4 12 C2.4 12 1 11.3 0.2 10.2"),
    "4": (8, "M6 12 L6 0 L0 8.5 L8 8.5"),
    "5": (8, "M7.5 0 L1 0 L0.5 5.5 C1.5 4.8 2.6 4.5 4 4.5 C6.3 4.5 7.8 6 7.8 8.2 "
             "C7.8 10.5 6 12 3.8 12 C2.2 12 0.9 11.3 0.2 10.3"),
    "6": (8, "M7 1 C6.2 0.3 5.2 0 4.2 0 C1.6 0 0.2 2.6 0.2 7.8 "
             "M0.2 8.2 A3.9 3.8 0 1 0 8 8.2 A3.9 3.8 0 1 0 0.2 8.2"),
    "7": (8, "M0 0 L8 0 L3 12"),
    "8": (8, "M4 0 A3.3 3 0 1 1 4 6 A3.3 3 0 1 1 4 0 Z M4 6 A3.8 3 0 1 1 4 12 A3.8 3 0 1 1 4 6 Z"),
    "9": (8, "M7.8 3.8 A3.9 3.8 0 1 0 0.2 3.8 A3.9 3.8 0 1 0 7.8 3.8 "
             "C7.8 9 6.4 12 3.8 12 C2.8 12 1.8 11.7 1 11"),
    "#": (8, "M2.5 0 L1.5 12 M6.5 0 L5.5 12 M0 4 L8 4 M0 8 L8 8"),
    "-": (6, "M0.5 6.5 L5.5 6.5"),
    "!": (1, "M0.5 0 L0.5 8.5 M0.5 11.6 L0.5 12"),
    ".": (1, "M0.5 11.6 L0.5 12"),
    ",": (2, "M1.5 11 L0.5 13.5"),
    "'": (1, "M0.5 0 L0.5 3"),
    ":": (1, "M0.5 3.6 L0.5 4 M0.5 11.6 L0.5 12"),
    " ": (4, ""),
}

GAP = 3.0


def text_width(text):
    """Width of text in glyph units, without the trailing gap."""
    widths = [GLYPHS[c][0] for c in text.upper() if c in GLYPHS]
    if not widths:
        return 0.0
    return sum(widths) + GAP * (len(widths) - 1)


def text_path(text, x, y, height):
    """SVG path data for text with its top left corner at (x, y), caps `height` tall."""
    scale = height / 12.0
    parts = []
    pen = 0.0
    for c in text.upper():
        if c not in GLYPHS:
            continue
        advance, data = GLYPHS[c]
        if data:
            parts.append(_moved(data, x + pen * scale, y, scale))
        pen += advance + GAP
    return " ".join(parts)


def text_svg(text, cx, y, height, colour, stroke, max_width=None):
    """A <path> element drawing text centred on cx; shrinks to fit max_width."""
    width = text_width(text) * height / 12.0
    if max_width and width > max_width:
        height = height * max_width / width
        width = max_width
    data = text_path(text, cx - width / 2.0, y, height)
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%.2f" '
            'stroke-linecap="round" stroke-linejoin="round"/>' % (data, colour, stroke))


def _moved(data, dx, dy, scale):
    """Scales and shifts absolute path data (M, L, C, A, Z only)."""
    out = []
    tokens = re.findall(r"[MLCAZ]|-?\d*\.?\d+", data)
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t in ("M", "L", "C"):
            out.append(t)
            i += 1
            count = {"M": 1, "L": 1, "C": 3}[t]
            for _ in range(count):
                px = float(tokens[i]) * scale + dx
                py = float(tokens[i + 1]) * scale + dy
                out.append("%.2f %.2f" % (px, py))
                i += 2
        elif t == "A":
            rx, ry, rot, large, sweep, px, py = tokens[i + 1:i + 8]
            out.append("A %.2f %.2f %s %s %s %.2f %.2f" % (
                float(rx) * scale, float(ry) * scale, rot, large, sweep,
                float(px) * scale + dx, float(py) * scale + dy))
            i += 8
        elif t == "Z":
            out.append("Z")
            i += 1
        else:
            raise ValueError("unexpected path token %r" % t)
    return " ".join(out)
