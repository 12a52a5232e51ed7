#!/usr/bin/python3
"""Builds SegoeIcons.ttf, the project's own icon font.

The control kit and the game ask for the family "Segoe Fluent Icons" and draw
single code points of it. Every outline here is drawn by this script from
circles, rounded rectangles and stroked paths; nothing is taken from another
font. Run with Debian's python3-fontforge:

    /usr/bin/python3 resources/fonts/make_icon_font.py resources/fonts/SegoeIcons.ttf

Design grid: each glyph is a 1000 x 1000 square, x to the right and y downward
(screen style), mapped onto an em of 1000 with ascent 800 and descent 200, so
a glyph drawn at pixel size s fills an s x s cell centred on the line box.
"""

import math
import sys

import fontforge

EM = 1000
ASCENT = 800
DESCENT = 200
LINE = 70  # stroke width of outline-style icons
KAPPA = 0.5522847498  # cubic approximation of a quarter circle


def pt(x, y):
    return (x, ASCENT - y)


def layer_of(*contours):
    layer = fontforge.layer()
    for c in contours:
        layer += c
    return layer


def polygon(points, closed=True):
    c = fontforge.contour()
    c.moveTo(*pt(*points[0]))
    for p in points[1:]:
        c.lineTo(*pt(*p))
    c.closed = closed
    return c


def circle(cx, cy, r):
    k = r * KAPPA
    c = fontforge.contour()
    c.moveTo(*pt(cx, cy - r))
    c.cubicTo(pt(cx + k, cy - r), pt(cx + r, cy - k), pt(cx + r, cy))
    c.cubicTo(pt(cx + r, cy + k), pt(cx + k, cy + r), pt(cx, cy + r))
    c.cubicTo(pt(cx - k, cy + r), pt(cx - r, cy + k), pt(cx - r, cy))
    c.cubicTo(pt(cx - r, cy - k), pt(cx - k, cy - r), pt(cx, cy - r))
    c.closed = True
    return c


def rounded_rect(x0, y0, x1, y1, r):
    k = r * KAPPA
    c = fontforge.contour()
    c.moveTo(*pt(x0 + r, y0))
    c.lineTo(*pt(x1 - r, y0))
    c.cubicTo(pt(x1 - r + k, y0), pt(x1, y0 + r - k), pt(x1, y0 + r))
    c.lineTo(*pt(x1, y1 - r))
    c.cubicTo(pt(x1, y1 - r + k), pt(x1 - r + k, y1), pt(x1 - r, y1))
    c.lineTo(*pt(x0 + r, y1))
    c.cubicTo(pt(x0 + r - k, y1), pt(x0, y1 - r + k), pt(x0, y1 - r))
    c.lineTo(*pt(x0, y0 + r))
    c.cubicTo(pt(x0, y0 + r - k), pt(x0 + r - k, y0), pt(x0 + r, y0))
    c.closed = True
    return c


def arc(cx, cy, r, a0, a1):
    """Open arc from angle a0 to a1 (degrees, clockwise on screen from 3 o'clock)."""
    pieces = max(1, int(math.ceil(abs(a1 - a0) / 90.0)))
    step = math.radians(a1 - a0) / pieces
    k = 4.0 / 3.0 * math.tan(step / 4.0)
    a = math.radians(a0)
    c = fontforge.contour()
    c.moveTo(*pt(cx + r * math.cos(a), cy + r * math.sin(a)))
    for _ in range(pieces):
        b = a + step
        p1 = (cx + r * (math.cos(a) - k * math.sin(a)), cy + r * (math.sin(a) + k * math.cos(a)))
        p2 = (cx + r * (math.cos(b) + k * math.sin(b)), cy + r * (math.sin(b) - k * math.cos(b)))
        c.cubicTo(pt(*p1), pt(*p2), pt(cx + r * math.cos(b), cy + r * math.sin(b)))
        a = b
    c.closed = False
    return c


def stroked(*paths, width=LINE):
    """The area covered by open or closed paths drawn with a round pen."""
    layer = layer_of(*paths)
    layer.stroke("circular", width, "round", "round")
    layer.removeOverlap()
    return layer


def filled(*contours):
    layer = layer_of(*contours)
    layer.removeOverlap()
    return layer


def union(*layers):
    # removeOverlap() follows contour directions, so every part must wind the same way first.
    result = fontforge.layer()
    for layer in layers:
        part = layer.dup()
        part.correctDirection()
        result += part
    result.removeOverlap()
    return result


def subtract(a, b):
    # fontforge's layer.exclude(x) leaves x minus the layer it is called on.
    result = b.dup()
    result.exclude(a)
    return result


def ring(cx, cy, r, width=LINE):
    return subtract(filled(circle(cx, cy, r)), filled(circle(cx, cy, r - width)))


def box_ring(x0, y0, x1, y1, r, width=LINE):
    return subtract(filled(rounded_rect(x0, y0, x1, y1, r)),
                    filled(rounded_rect(x0 + width, y0 + width, x1 - width, y1 - width, max(r - width, 1))))


def dot(cx, cy, r):
    return filled(circle(cx, cy, r))


# --- shared shapes ----------------------------------------------------------

BOX = (120, 120, 880, 880, 150)          # check-box square
CIRCLE = (500, 500, 400)                 # radio and status circle


def check_mark(scale=1.0, width=LINE):
    s = scale
    return stroked(polygon([(500 - 250 * s, 500 + 10 * s), (500 - 80 * s, 500 + 180 * s),
                            (500 + 260 * s, 500 - 170 * s)], closed=False), width=width)


def cross(half, width=LINE):
    return union(stroked(polygon([(500 - half, 500 - half), (500 + half, 500 + half)], closed=False), width=width),
                 stroked(polygon([(500 + half, 500 - half), (500 - half, 500 + half)], closed=False), width=width))


def arrow(direction):
    """Straight arrow with an open head; direction 'left', 'right' or 'down'."""
    if direction == "right":
        return stroked(polygon([(150, 500), (840, 500)], closed=False),
                       polygon([(560, 220), (840, 500), (560, 780)], closed=False))
    if direction == "left":
        return stroked(polygon([(850, 500), (160, 500)], closed=False),
                       polygon([(440, 220), (160, 500), (440, 780)], closed=False))
    raise ValueError(direction)


def chevron(direction):
    if direction == "down":
        return stroked(polygon([(200, 350), (500, 650), (800, 350)], closed=False))
    return stroked(polygon([(350, 200), (650, 500), (350, 800)], closed=False))


def copy_pages(radius):
    back = stroked(polygon([(330, 250), (330, 100), (880, 100), (880, 660), (730, 660)], closed=False))
    front = box_ring(120, 300, 690, 900, radius)
    return union(back, front)


def star(filled_star):
    points = []
    for i in range(10):
        r = 420 if i % 2 == 0 else 180
        a = math.radians(-90 + 36 * i)
        points.append((500 + r * math.cos(a), 530 + r * math.sin(a)))
    if filled_star:
        return filled(polygon(points))
    return stroked(polygon(points), width=60)


def question_mark(scale=1.0):
    s = scale
    hook = arc(500, 380, 150 * s, 180, 360 + 60)
    stem = polygon([(500 + 150 * s * math.cos(math.radians(60)), 380 + 150 * s * math.sin(math.radians(60))),
                    (500, 560 * s + 500 * (1 - s)), (500, 620 * s + 500 * (1 - s))], closed=False)
    return union(stroked(hook, stem), dot(500, 760 * s + 500 * (1 - s), 50 * s))


# --- the glyphs ---------------------------------------------------------------

def g_box_outline():
    return box_ring(*BOX)


def g_box_filled():
    return filled(rounded_rect(*BOX))


def g_box_checked():
    return subtract(g_box_filled(), check_mark(0.9, width=90))


def g_box_dash():
    # Drawn in the background colour over the filled box, so only the dash.
    return filled(rounded_rect(300, 455, 700, 545, 45))


def g_circle_filled():
    return filled(circle(*CIRCLE))


def g_circle_dot():
    return filled(circle(500, 500, 170))


def g_circle_outline():
    return ring(*CIRCLE)


def g_status_ring():
    return ring(500, 500, 430)


def g_status_error():
    return union(ring(500, 500, 430), cross(170))


def g_blocked():
    return union(ring(500, 500, 400),
                 stroked(polygon([(260, 260), (740, 740)], closed=False)))


def g_info():
    return union(ring(500, 500, 430), dot(500, 300, 55),
                 stroked(polygon([(500, 440), (500, 720)], closed=False)))


def g_warning():
    triangle = stroked(polygon([(500, 110), (900, 830), (100, 830)]), width=LINE)
    return union(triangle, stroked(polygon([(500, 380), (500, 600)], closed=False)), dot(500, 715, 50))


def g_unknown():
    return union(ring(500, 500, 430), question_mark(0.8))


def g_play():
    return stroked(polygon([(290, 160), (830, 500), (290, 840)]))


def g_delete():
    lid = stroked(polygon([(100, 230), (900, 230)], closed=False))
    handle = stroked(polygon([(360, 230), (360, 110), (640, 110), (640, 230)], closed=False))
    can = stroked(polygon([(200, 230), (250, 890), (750, 890), (800, 230)], closed=False))
    ribs = stroked(polygon([(420, 400), (420, 730)], closed=False), polygon([(580, 400), (580, 730)], closed=False))
    return union(lid, handle, can, ribs)


def g_download():
    return union(stroked(polygon([(500, 100), (500, 660)], closed=False)),
                 stroked(polygon([(250, 420), (500, 670), (750, 420)], closed=False)),
                 stroked(polygon([(130, 880), (870, 880)], closed=False)))


def g_save():
    body = stroked(polygon([(120, 120), (720, 120), (880, 280), (880, 880), (120, 880)]))
    shutter = stroked(polygon([(300, 120), (300, 330), (640, 330), (640, 120)], closed=False))
    label = stroked(polygon([(270, 880), (270, 600), (730, 600), (730, 880)], closed=False))
    return union(body, shutter, label)


def g_document():
    page = stroked(polygon([(180, 80), (600, 80), (820, 300), (820, 920), (180, 920)]))
    fold = stroked(polygon([(600, 80), (600, 300), (820, 300)], closed=False))
    lines = stroked(polygon([(320, 500), (680, 500)], closed=False),
                    polygon([(320, 650), (680, 650)], closed=False),
                    polygon([(320, 800), (560, 800)], closed=False))
    return union(page, fold, lines)


def g_monitor():
    screen = box_ring(80, 140, 920, 720, 60)
    stand = stroked(polygon([(500, 720), (500, 860)], closed=False), polygon([(300, 870), (700, 870)], closed=False))
    return union(screen, stand)


def g_shield():
    c = fontforge.contour()
    c.moveTo(*pt(500, 80))
    c.lineTo(*pt(850, 200))
    c.cubicTo(pt(850, 560), pt(720, 800), pt(500, 920))
    c.cubicTo(pt(280, 800), pt(150, 560), pt(150, 200))
    c.closed = True
    return union(stroked(c), check_mark(0.55))


def g_processes():
    window = box_ring(80, 130, 920, 870, 70)
    bar = stroked(polygon([(120, 320), (880, 320)], closed=False))
    pulse = stroked(polygon([(200, 620), (380, 620), (450, 470), (550, 760), (620, 620), (800, 620)], closed=False),
                    width=60)
    return union(window, bar, pulse)


def g_package():
    top = stroked(polygon([(500, 90), (880, 280), (500, 470), (120, 280)]))
    sides = stroked(polygon([(120, 280), (120, 720), (500, 910), (880, 720), (880, 280)], closed=False),
                    polygon([(500, 470), (500, 910)], closed=False))
    return union(top, sides)


def g_globe():
    rim = ring(500, 500, 420)
    c = fontforge.contour()
    k = KAPPA
    rx, ry = 180, 385
    c.moveTo(*pt(500, 500 - ry))
    c.cubicTo(pt(500 + rx * k, 500 - ry), pt(500 + rx, 500 - ry * k), pt(500 + rx, 500))
    c.cubicTo(pt(500 + rx, 500 + ry * k), pt(500 + rx * k, 500 + ry), pt(500, 500 + ry))
    c.cubicTo(pt(500 - rx * k, 500 + ry), pt(500 - rx, 500 + ry * k), pt(500 - rx, 500))
    c.cubicTo(pt(500 - rx, 500 - ry * k), pt(500 - rx * k, 500 - ry), pt(500, 500 - ry))
    c.closed = True
    lines = stroked(c, polygon([(125, 500), (875, 500)], closed=False),
                    polygon([(180, 300), (820, 300)], closed=False), polygon([(180, 700), (820, 700)], closed=False),
                    width=60)
    return union(rim, lines)


def g_pointer():
    return filled(polygon([(300, 180), (780, 500), (300, 820)]))


# Symbols the game's terminal buttons draw as plain text; the desktop's fonts
# lack them, so the game finds them here through font fallback.

def g_cross_mark():
    return cross(290, width=150)


def g_check_box_white():
    return subtract(g_box_filled(), check_mark(0.9, width=110))


def g_repeat():
    top = stroked(polygon([(200, 620), (200, 310), (740, 310)], closed=False))
    top_head = filled(polygon([(660, 190), (840, 310), (660, 430)]))
    bottom = stroked(polygon([(800, 380), (800, 690), (260, 690)], closed=False))
    bottom_head = filled(polygon([(340, 570), (160, 690), (340, 810)]))
    return union(top, top_head, bottom, bottom_head)


def g_magnifier(lens_left):
    cx = 420 if lens_left else 580
    handle_end = 840 if lens_left else 160
    lens = ring(cx, 400, 250, width=90)
    start = cx + (175 if lens_left else -175)
    handle = stroked(polygon([(start, 575), (handle_end, 840)], closed=False), width=120)
    return union(lens, handle)


def g_cancel():
    return cross(330)


GLYPHS = [
    # check box and radio button
    (0xE003, "CheckboxOutline", g_box_outline),
    (0xE005, "CheckboxChecked", g_box_checked),
    (0xE73B, "CheckboxFill", g_box_filled),
    (0xE73C, "CheckboxDash", g_box_dash),
    (0xE91F, "CircleFill", g_circle_filled),
    (0xECCC, "RadioDot", g_circle_dot),
    (0xECCA, "RadioOutline", g_circle_outline),
    # navigation and buttons
    (0xE100, "Previous", lambda: arrow("left")),
    (0xE101, "Next", lambda: arrow("right")),
    (0xE102, "Play", g_play),
    (0xE107, "Delete", g_delete),
    (0xE10A, "Cancel", g_cancel),
    (0xE118, "Download", g_download),
    (0xE16F, "Copy", lambda: copy_pages(70)),
    (0xE8C8, "CopyPages", lambda: copy_pages(120)),
    (0xE70D, "ChevronDown", lambda: chevron("down")),
    (0xE76C, "ChevronRight", lambda: chevron("right")),
    (0xF0AF, "Pointer", g_pointer),
    (0xF2B7, "Globe", g_globe),
    # page headers and status
    (0xE734, "Star", lambda: star(False)),
    (0xE73E, "CheckMark", lambda: check_mark(0.85)),
    (0xE74E, "Save", g_save),
    (0xE8A6, "Document", g_document),
    (0xE946, "Info", g_info),
    (0xE977, "Monitor", g_monitor),
    (0xE97C, "Shield", g_shield),
    (0xE7BA, "Warning", g_warning),
    (0xE9CE, "Unknown", g_unknown),
    (0xEA39, "StatusError", g_status_error),
    (0xEA3A, "StatusRing", g_status_ring),
    (0xECE4, "Blocked", g_blocked),
    (0xF0E3, "Package", g_package),
    (0xF259, "Processes", g_processes),
    (0x274C, "uni274C", g_cross_mark),
    (0x2705, "uni2705", g_check_box_white),
    (0x2754, "uni2754", lambda: question_mark(1.1)),
    (0x1F6AB, "u1F6AB", g_blocked),
    (0x1F501, "u1F501", g_repeat),
    (0x1F50D, "u1F50D", lambda: g_magnifier(False)),
    (0x1F50E, "u1F50E", lambda: g_magnifier(True)),
]


def build(path):
    font = fontforge.font()
    font.is_quadratic = False
    font.encoding = "UnicodeFull"
    font.em = EM
    font.ascent = ASCENT
    font.descent = DESCENT
    font.familyname = "Segoe Fluent Icons"
    font.fontname = "SegoeFluentIcons"
    font.fullname = "Segoe Fluent Icons"
    font.weight = "Regular"
    font.version = "1.0"
    font.copyright = "Drawn for Reactorium 1986 by its developers; dedicated to the public domain (CC0 1.0)."
    # Fixed vertical metrics, so every renderer puts the glyph square in the
    # same place relative to the line box.
    for attr in ("os2_winascent", "os2_typoascent", "hhea_ascent"):
        setattr(font, attr, ASCENT)
    for attr in ("os2_windescent", "hhea_descent"):
        setattr(font, attr, DESCENT)
    font.os2_typodescent = -DESCENT
    font.os2_typolinegap = 0
    font.hhea_linegap = 0
    for attr in ("os2_winascent_add", "os2_windescent_add", "os2_typoascent_add",
                 "os2_typodescent_add", "hhea_ascent_add", "hhea_descent_add"):
        setattr(font, attr, False)

    space = font.createChar(0x20, "space")
    space.width = EM

    for codepoint, name, make in GLYPHS:
        glyph = font.createChar(codepoint, name)
        outline = make()
        outline.correctDirection()
        glyph.foreground = outline
        glyph.width = EM
        glyph.round()
        if glyph.foreground.isEmpty():
            raise SystemExit("empty glyph %s U+%04X" % (name, codepoint))

    font.generate(path, flags=("opentype", "omit-instructions"))


def self_check():
    # Guards subtract() against a fontforge that fixes exclude()'s argument order.
    big = filled(rounded_rect(0, 0, 1000, 1000, 1))
    small = filled(rounded_rect(400, 400, 600, 600, 1))
    if len(subtract(big, small)) != 2:
        raise SystemExit("fontforge's exclude() changed meaning; fix subtract()")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit("usage: make_icon_font.py OUTPUT.ttf")
    self_check()
    build(sys.argv[1])
