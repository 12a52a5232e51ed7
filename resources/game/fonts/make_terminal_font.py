#!/usr/bin/python3
"""Builds the game's scalable "Terminal" font from the Terminus bitmap font.

Terminus ships as an OpenType bitmap font (Debian: fonts-terminus-otb), and Qt
only renders the first bitmap size of such a file. The terminal is drawn at
every size from 11 to 190 pixels, so each pixel of one Terminus strike is
traced here as a square of an outline font: the result keeps the blocky
DOS look at any size and scales with the window.

Run with Debian's Python (it has the fontforge and PIL modules):
    /usr/bin/python3 resources/game/fonts/make_terminal_font.py
Needs: fonts-terminus-otb, python3-fontforge, python3-pil.
"""
import os
import sys

import fontforge
from PIL import Image, ImageDraw, ImageFont

SOURCE_DIR = "/usr/share/fonts/opentype/terminus"
STRIKE = 16          # the 8 x 16 cell of a VGA text screen
UNIT = 64            # font units per source pixel; em = STRIKE * UNIT
HERE = os.path.dirname(os.path.abspath(__file__))

STYLES = [
    ("terminus-normal.otb", "Regular", 400),
    ("terminus-bold.otb", "Bold", 700),
]


def code_points(path):
    font = fontforge.open(path)
    points = sorted({g.unicode for g in font.glyphs() if g.unicode > 0})
    font.close()
    return points


def pixel_rows(image):
    """Yields (row, first column, end column) for every run of set pixels."""
    width, height = image.size
    pixels = image.load()
    for y in range(height):
        x = 0
        while x < width:
            if pixels[x, y]:
                start = x
                while x < width and pixels[x, y]:
                    x += 1
                yield y, start, x
            else:
                x += 1


def trace(glyph, image, ascent_px):
    pen = glyph.glyphPen()
    for row, x0, x1 in pixel_rows(image):
        top = (ascent_px - row) * UNIT
        bottom = top - UNIT
        # Clockwise contours: fontforge's TrueType orientation for filled shapes.
        pen.moveTo((x0 * UNIT, bottom))
        pen.lineTo((x0 * UNIT, top))
        pen.lineTo((x1 * UNIT, top))
        pen.lineTo((x1 * UNIT, bottom))
        pen.closePath()
    pen = None
    glyph.removeOverlap()
    glyph.simplify()


def build(source, style, weight):
    path = os.path.join(SOURCE_DIR, source)
    bitmap = ImageFont.truetype(path, STRIKE)
    ascent_px, descent_px = bitmap.getmetrics()
    cell = bitmap.getbbox("M")[2]

    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.em = STRIKE * UNIT
    font.ascent = ascent_px * UNIT
    font.descent = descent_px * UNIT
    font.familyname = "Terminal"
    font.fontname = "Terminal-" + style
    font.fullname = "Terminal " + style
    font.weight = style
    font.os2_weight = weight
    font.copyright = ("Outlines traced from Terminus Font, Copyright (c) 2010-2014 "
                      "Dimitar Toshkov Zhekov. Licensed under the SIL Open Font License 1.1.")
    # Absolute line metrics (fontforge otherwise adds these to the ascent and
    # descent), so a line is exactly one cell high.
    font.os2_winascent_add = False
    font.os2_windescent_add = False
    font.hhea_ascent_add = False
    font.hhea_descent_add = False
    font.os2_typoascent_add = False
    font.os2_typodescent_add = False
    font.os2_winascent = font.ascent
    font.os2_windescent = font.descent
    font.hhea_ascent = font.ascent
    font.hhea_descent = -font.descent
    font.os2_typoascent = font.ascent
    font.os2_typodescent = -font.descent
    font.os2_typolinegap = 0
    font.hhea_linegap = 0
    font.os2_panose = (2, 0, 5, 9, 0, 0, 0, 0, 0, 0)  # monospaced

    for cp in code_points(path):
        ch = chr(cp)
        image = Image.new("1", (cell * 2, ascent_px + descent_px), 0)
        ImageDraw.Draw(image).text((0, 0), ch, font=bitmap, fill=1)
        glyph = font.createChar(cp)
        trace(glyph, image, ascent_px)
        # After tracing: the glyph pen resets the advance.
        glyph.width = cell * UNIT

    space = font.createChar(32)
    space.width = cell * UNIT
    out = os.path.join(HERE, "Terminal-%s.ttf" % style)
    font.generate(out)
    print("wrote", out, len(list(font.glyphs())), "glyphs")


def main():
    for source, style, weight in STYLES:
        build(source, style, weight)


if __name__ == "__main__":
    sys.exit(main())
