#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the program's icons and built-in pictures.

    make_icons.py                      SVG files only
    make_icons.py --renderer PATH      also quirlane.ico and noimage.gif

PATH is the quirlane_render_svg helper (cmake --build <dir> --target
quirlane_render_svg). The outputs are committed; run this again after
changing a drawing.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import rasters  # noqa: E402
import strokefont  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ICONS = os.path.join(ROOT, "icons")
IMAGES = os.path.join(ROOT, "images")

INK = "#1f3b5b"
PAPER = "#ffffff"
LINE = "#40546b"


def svg(width, height, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            'width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
            % (width, height, width, height, "\n".join(body)))


def page(x, y, w=16, h=22, fill=PAPER):
    fold = 6
    return [
        '<path d="M%g %g H%g L%g %g V%g H%g Z" fill="%s" stroke="%s" stroke-width="1.5" '
        'stroke-linejoin="round"/>' % (x, y, x + w - fold, x + w, y + fold, y + h, x, fill, LINE),
        '<path d="M%g %g V%g H%g" fill="none" stroke="%s" stroke-width="1.2" '
        'stroke-linejoin="round"/>' % (x + w - fold, y, y + fold, x + w, LINE),
        '<path d="M%g %g H%g M%g %g H%g M%g %g H%g" stroke="#9aa8b8" stroke-width="1.2"/>'
        % (x + 3, y + 10, x + w - 3, x + 3, y + 13.5, x + w - 3, x + 3, y + 17, x + w - 6),
    ]


def badge(cx, cy, fill, mark):
    return ['<circle cx="%g" cy="%g" r="6.5" fill="%s" stroke="#ffffff" stroke-width="1.5"/>'
            % (cx, cy, fill),
            '<path d="%s" stroke="#ffffff" stroke-width="2.4" stroke-linecap="round"/>' % mark]


def tool_icons():
    icons = {}
    icons["new"] = page(6, 3) + badge(23, 23, "#2e8b3e", "M23 19.5 V26.5 M19.5 23 H26.5")
    icons["duplicate"] = (page(4, 2, fill="#e4eaf1") + page(12, 8))
    icons["delete"] = page(6, 3) + badge(23, 23, "#c0392b", "M20.5 20.5 L25.5 25.5 M25.5 20.5 L20.5 25.5")
    icons["save"] = [
        '<rect x="4" y="4" width="24" height="24" rx="2.5" fill="#2f5d9e" stroke="#1c3a66" '
        'stroke-width="1.5"/>',
        '<rect x="9" y="4.75" width="14" height="8" fill="#d9e2ec"/>',
        '<rect x="18" y="6" width="3" height="5.5" fill="#2f5d9e"/>',
        '<rect x="8" y="16" width="16" height="11" rx="1" fill="#ffffff"/>',
        '<path d="M10.5 19.5 H21.5 M10.5 23 H21.5" stroke="#9aa8b8" stroke-width="1.2"/>',
    ]
    icons["undo"] = [
        '<path d="M11 12 H19 A7 7 0 0 1 19 26 H10" fill="none" stroke="#2f5d9e" '
        'stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>',
        '<path d="M3 12 L12 4.5 V19.5 Z" fill="#2f5d9e" stroke="#2f5d9e" stroke-width="1.5" '
        'stroke-linejoin="round"/>',
    ]
    icons["find"] = [
        '<path d="M19.5 19.5 L27.5 27.5" stroke="#5a3d1e" stroke-width="5" stroke-linecap="round"/>',
        '<circle cx="13" cy="13" r="8.5" fill="#d8ecfa" stroke="%s" stroke-width="3"/>' % INK,
        '<path d="M8.5 11 A5 5 0 0 1 12 7.5" fill="none" stroke="#ffffff" stroke-width="2" '
        'stroke-linecap="round"/>',
    ]
    icons["history"] = [
        '<path d="M16 8 C12 5.5 7 5 3 6 V26 C7 25 12 25.5 16 28 C20 25.5 25 25 29 26 V6 '
        'C25 5 20 5.5 16 8 Z" fill="#fdf3d8" stroke="#7a4e1d" stroke-width="1.5" '
        'stroke-linejoin="round"/>',
        '<path d="M16 8 V28" stroke="#7a4e1d" stroke-width="1.5"/>',
        '<path d="M6 11 C8.5 10.5 11 10.8 13 11.8 M6 15 C8.5 14.5 11 14.8 13 15.8 '
        'M6 19 C8.5 18.5 11 18.8 13 19.8 M19 11.8 C21 10.8 23.5 10.5 26 11 '
        'M19 15.8 C21 14.8 23.5 14.5 26 15 M19 19.8 C21 18.8 23.5 18.5 26 19" '
        'fill="none" stroke="#b08a5a" stroke-width="1.2"/>',
    ]
    icons["story"] = [
        '<path d="M16 4 C23.5 4 29 8.5 29 14 C29 19.5 23.5 24 16 24 C14.8 24 13.7 23.9 12.6 23.7 '
        'L6 28.5 L8 21.5 C4.9 19.7 3 17 3 14 C3 8.5 8.5 4 16 4 Z" fill="#ffffff" '
        'stroke="%s" stroke-width="1.8" stroke-linejoin="round"/>' % INK,
        '<path d="M9 11 H23 M9 14.5 H23 M9 18 H18" stroke="#c0392b" stroke-width="1.8" '
        'stroke-linecap="round"/>',
    ]
    return icons


def letter_icon(letter):
    return [
        '<rect x="1" y="1" width="22" height="22" rx="3.5" fill="#fdf6e3" stroke="#6b7b8c" '
        'stroke-width="1.2"/>',
        strokefont.text_svg(letter, 12, 6, 12, INK, 2.2),
    ]


def star_points(cx, cy, outer, inner, count):
    import math
    points = []
    for i in range(count * 2):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi * i / count - math.pi / 2
        points.append("%.2f,%.2f" % (cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return " ".join(points)


def window_icon():
    return [
        '<polygon points="%s" fill="#ffd23f" stroke="#c0392b" stroke-width="3" '
        'stroke-linejoin="round"/>' % star_points(32, 32, 30, 21, 12),
        strokefont.text_svg("Q", 32, 15, 32, INK, 5.5),
    ]


def collection_icon():
    """A collection file: a page with a folded corner bearing the window icon's star."""
    fold = 14
    return [
        '<path d="M10 3 H%g L54 %g V61 H10 Z" fill="%s" stroke="%s" stroke-width="2.5" '
        'stroke-linejoin="round"/>' % (54 - fold, 3 + fold, PAPER, LINE),
        '<path d="M%g 3 V%g H54" fill="none" stroke="%s" stroke-width="2" '
        'stroke-linejoin="round"/>' % (54 - fold, 3 + fold, LINE),
        '<polygon points="%s" fill="#ffd23f" stroke="#c0392b" stroke-width="2" '
        'stroke-linejoin="round"/>' % star_points(32, 38, 18, 12.6, 12),
        strokefont.text_svg("Q", 32, 28, 20, INK, 3.6),
    ]


def no_picture():
    return [
        '<rect x="0" y="0" width="60" height="80" fill="#eef1f4"/>',
        '<rect x="1" y="1" width="58" height="78" fill="none" stroke="#8a97a6" stroke-width="2"/>',
        '<rect x="14" y="12" width="32" height="24" fill="#ffffff" stroke="#8a97a6" '
        'stroke-width="1.5"/>',
        '<circle cx="22" cy="19" r="3" fill="#c6ced8"/>',
        '<path d="M15 35 L25 25 L31 31 L36 27 L45 35 Z" fill="#c6ced8"/>',
        '<path d="M12 39 L48 9" stroke="#c0392b" stroke-width="2.5" stroke-linecap="round"/>',
        strokefont.text_svg("NO", 30, 47, 8, "#4a5868", 1.4),
        strokefont.text_svg("PICTURE", 30, 60, 8, "#4a5868", 1.4, max_width=50),
    ]


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--renderer", help="the quirlane_render_svg helper")
    args = parser.parse_args()

    os.makedirs(ICONS, exist_ok=True)
    os.makedirs(IMAGES, exist_ok=True)
    for name, body in tool_icons().items():
        write(os.path.join(ICONS, "tool-%s.svg" % name), svg(32, 32, body))
    for code in range(ord("A"), ord("Z") + 1):
        letter = chr(code)
        write(os.path.join(ICONS, "letter-%s.svg" % letter.lower()), svg(24, 24, letter_icon(letter)))
    app_svg = os.path.join(ICONS, "quirlane.svg")
    write(app_svg, svg(64, 64, window_icon()))
    write(os.path.join(ICONS, "application-x-quirlane-collection.svg"),
          svg(64, 64, collection_icon()))
    noimage_svg = os.path.join(IMAGES, "noimage.svg")
    write(noimage_svg, svg(60, 80, no_picture()))

    if args.renderer:
        rasters.write_ico(os.path.join(ICONS, "quirlane.ico"), args.renderer, app_svg)
        rasters.write_gif(os.path.join(IMAGES, "noimage.gif"),
                          rasters.render_rgba(args.renderer, noimage_svg, 60, 80), 60, 80)


if __name__ == "__main__":
    main()
