#!/usr/bin/python3
"""Draws the wizards' pictures in the game's 1986 control-room look.

- titlebar.png (200 x 40): the strip in the title bar above the side picture:
  the trefoil and the product's name in the terminal's block letters.
- side.png (200 x 396): a night-shift control panel: a phosphor screen with a
  power trend, the core map of lamps, three dials and a row of indicators.
- applogo.png (50 x 50): the "APPLOGO" resource, the trefoil on a dark tile.

The two strips are drawn as one 200 x 436 picture and cut, so they join
without a seam. Every picture is dark and self-contained (its own background,
a dim frame line), so it sits as well beside the light pages as the dark ones.

Our own drawing from shapes; the letters use the game's "Terminal" font
(resources/game/fonts, SIL OFL). Run with Debian's Python (python3-pil):
    /usr/bin/python3 resources/wizard/make_wizard_pictures.py
"""
import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = os.path.join(HERE, "..", "game", "fonts", "Terminal-Bold.ttf")
SS = 4  # supersampling for smooth edges

WIDTH, TITLE_H, SIDE_H = 200, 40, 396

PANEL_TOP = (9, 20, 13)
PANEL_BOTTOM = (4, 10, 7)
GREEN = (51, 255, 102)
GREEN_DIM = (28, 120, 56)
GREEN_FAINT = (18, 60, 32)
AMBER = (255, 176, 32)
RED = (230, 64, 48)
STEEL = (58, 66, 60)
STEEL_LIGHT = (96, 108, 98)


def s(*values):
    return [v * SS for v in values]


def font(pixels):
    return ImageFont.truetype(FONT, pixels * SS)


def trefoil(d, cx, cy, r, colour, ring=True):
    """The radiation sign: three blades, a hub and, optionally, a ring."""
    if ring:
        d.ellipse(s(cx - r, cy - r, cx + r, cy + r), outline=colour, width=max(1, round(r * 0.11 * SS)))
    inner, outer = r * 0.22, r * 0.78
    for k in range(3):
        start = -90 + k * 120 - 30
        points = []
        for a in range(0, 61, 4):
            t = math.radians(start + a)
            points.append((cx + outer * math.cos(t), cy + outer * math.sin(t)))
        for a in range(60, -1, -4):
            t = math.radians(start + a)
            points.append((cx + inner * 1.55 * math.cos(t), cy + inner * 1.55 * math.sin(t)))
        d.polygon([(x * SS, y * SS) for x, y in points], fill=colour)
    d.ellipse(s(cx - inner, cy - inner, cx + inner, cy + inner), fill=colour)


def glow(img, box, colour, radius):
    """A soft phosphor halo under what follows."""
    halo = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(halo).rounded_rectangle(s(*box), radius=6 * SS, fill=colour + (90,))
    halo = halo.filter(ImageFilter.GaussianBlur(radius * SS))
    img.alpha_composite(halo)


def background(img):
    d = ImageDraw.Draw(img)
    h = TITLE_H + SIDE_H
    for y in range(h * SS):
        t = y / (h * SS)
        c = tuple(round(a + (b - a) * t) for a, b in zip(PANEL_TOP, PANEL_BOTTOM))
        d.line([(0, y), (WIDTH * SS, y)], fill=c + (255,))


def title_strip(img):
    d = ImageDraw.Draw(img)
    d.rectangle(s(0, 0, WIDTH, TITLE_H), fill=(5, 12, 8, 255))
    trefoil(d, 22, 20, 13, GREEN)
    d.text(s(42, 9), "REACTORIUM", font=font(14), fill=GREEN)
    d.text(s(43, 24), "1986", font=font(9), fill=AMBER)
    d.text(s(72, 24), "BLOC 4", font=font(9), fill=GREEN_DIM)
    d.rectangle(s(0, TITLE_H - 1, WIDTH, TITLE_H), fill=GREEN_FAINT)


def screen(img, top):
    """A phosphor screen with a grid, a power trend and two lines of text."""
    box = (12, top, WIDTH - 12, top + 96)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(s(box[0] - 4, box[1] - 4, box[2] + 4, box[3] + 4), radius=8 * SS, fill=STEEL + (255,))
    d.rounded_rectangle(s(*box), radius=6 * SS, fill=(2, 8, 4, 255))
    glow(img, (box[0] + 6, box[1] + 6, box[2] - 6, box[3] - 6), GREEN_FAINT, 6)
    d = ImageDraw.Draw(img)
    for x in range(box[0] + 8, box[2] - 4, 14):
        d.line(s(x, box[1] + 22, x, box[3] - 8), fill=GREEN_FAINT, width=SS // 2)
    for y in range(box[1] + 22, box[3] - 4, 12):
        d.line(s(box[0] + 8, y, box[2] - 8, y), fill=GREEN_FAINT, width=SS // 2)
    d.text(s(box[0] + 8, box[1] + 6), "PUTERE  3200 MW", font=font(9), fill=GREEN)
    random.seed(1986)
    points, level = [], 0.55
    for i in range(0, box[2] - box[0] - 16 + 1, 3):
        level += random.uniform(-0.05, 0.05) + (0.012 if i > 110 else 0)
        level = min(max(level, 0.15), 0.95)
        y = box[3] - 10 - level * (box[3] - box[1] - 36)
        points.append(((box[0] + 8 + i) * SS, y * SS))
    d.line(points, fill=GREEN, width=round(1.3 * SS), joint="curve")
    d.text(s(box[0] + 8, box[3] - 16), ">_", font=font(9), fill=GREEN)


def core_map(img, top):
    """The core map: rows of small lamps, a few of them amber or red."""
    d = ImageDraw.Draw(img)
    rows, cols, pitch = 9, 13, 13
    left = (WIDTH - (cols - 1) * pitch) / 2
    d.rounded_rectangle(s(8, top - 8, WIDTH - 8, top + (rows - 1) * pitch + 8), radius=6 * SS,
                        fill=(14, 22, 17, 255), outline=STEEL + (255,), width=SS)
    random.seed(26041986)
    centre_r, centre_c = (rows - 1) / 2, (cols - 1) / 2
    for r in range(rows):
        for c in range(cols):
            # The core is round: the corner lamps are left dark.
            if ((r - centre_r) / 4.9) ** 2 + ((c - centre_c) / 6.9) ** 2 > 1.0:
                continue
            x, y = left + c * pitch, top + r * pitch
            roll = random.random()
            colour = RED if roll > 0.97 else AMBER if roll > 0.86 else GREEN if roll > 0.25 else GREEN_DIM
            d.ellipse(s(x - 4.5, y - 4.5, x + 4.5, y + 4.5), fill=(0, 0, 0, 255))
            d.ellipse(s(x - 3.5, y - 3.5, x + 3.5, y + 3.5), fill=colour + (255,))
            d.ellipse(s(x - 2.2, y - 2.6, x - 0.4, y - 0.9), fill=(255, 255, 255, 90))


def dial(d, cx, cy, r, value, label):
    d.ellipse(s(cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2), fill=STEEL + (255,))
    d.ellipse(s(cx - r, cy - r, cx + r, cy + r), fill=(222, 216, 196, 255))
    for k in range(11):
        a = math.radians(210 - k * 24)
        inner = r - (5 if k % 5 == 0 else 3)
        d.line([((cx + inner * math.cos(a)) * SS, (cy - inner * math.sin(a)) * SS),
                ((cx + (r - 1) * math.cos(a)) * SS, (cy - (r - 1) * math.sin(a)) * SS)],
               fill=(40, 40, 36, 255), width=SS)
    d.arc(s(cx - r + 3, cy - r + 3, cx + r - 3, cy + r - 3), start=-48, end=-30, fill=RED + (255,), width=2 * SS)
    a = math.radians(210 - value * 240)
    d.line([(cx * SS, cy * SS), ((cx + (r - 4) * math.cos(a)) * SS, (cy - (r - 4) * math.sin(a)) * SS)],
           fill=(180, 30, 24, 255), width=round(1.4 * SS))
    d.ellipse(s(cx - 2, cy - 2, cx + 2, cy + 2), fill=(30, 30, 30, 255))
    w = d.textlength(label, font=font(8)) / SS
    d.text(s(cx - w / 2, cy + r + 5), label, font=font(8), fill=GREEN_DIM)


def dials(img, top):
    d = ImageDraw.Draw(img)
    for i, (value, label) in enumerate(((0.62, "MW"), (0.78, "°C"), (0.35, "BAR"))):
        dial(d, 36 + i * 64, top + 22, 21, value, label)


def lamps(img, top):
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(s(8, top, WIDTH - 8, top + 30), radius=5 * SS, fill=(14, 22, 17, 255),
                        outline=STEEL + (255,), width=SS)
    colours = (GREEN, GREEN, AMBER, GREEN, RED, GREEN_DIM, GREEN, AMBER)
    for i, colour in enumerate(colours):
        x = 22 + i * 22
        d.rounded_rectangle(s(x - 7, top + 8, x + 7, top + 22), radius=2 * SS, fill=(0, 0, 0, 255))
        d.rounded_rectangle(s(x - 5.5, top + 9.5, x + 5.5, top + 20.5), radius=2 * SS, fill=colour + (255,))
        d.rectangle(s(x - 4, top + 11, x + 1, top + 13), fill=(255, 255, 255, 70))


def scanlines_and_frame(img):
    """Faint scan lines over everything and a dim edge, so the strip keeps its
    shape against a dark page as well."""
    over = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    for y in range(0, img.size[1], 3 * SS):
        d.rectangle([0, y, img.size[0], y + SS - 1], fill=(0, 0, 0, 40))
    d.rectangle([img.size[0] - SS, 0, img.size[0], img.size[1]], fill=GREEN_FAINT + (255,))
    img.alpha_composite(over)


def strips():
    img = Image.new("RGBA", (WIDTH * SS, (TITLE_H + SIDE_H) * SS), (0, 0, 0, 255))
    background(img)
    title_strip(img)
    top = TITLE_H
    screen(img, top + 16)
    core_map(img, top + 140)
    dials(img, top + 262)
    lamps(img, top + 334)
    d = ImageDraw.Draw(img)
    d.text(s(12, top + 374), "SALA DE COMANDĂ", font=font(8), fill=GREEN_FAINT)
    scanlines_and_frame(img)
    img = img.resize((WIDTH, TITLE_H + SIDE_H), Image.LANCZOS).convert("RGB")
    img.crop((0, 0, WIDTH, TITLE_H)).save(os.path.join(HERE, "titlebar.png"), optimize=True)
    img.crop((0, TITLE_H, WIDTH, TITLE_H + SIDE_H)).save(os.path.join(HERE, "side.png"), optimize=True)


def logo():
    size = 50
    img = Image.new("RGBA", (size * SS, size * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(s(1, 1, size - 1, size - 1), radius=11 * SS, fill=(36, 44, 38, 255))
    d.rounded_rectangle(s(2.5, 2.5, size - 2.5, size - 2.5), radius=10 * SS, fill=(6, 14, 9, 255))
    glow(img, (9, 9, size - 9, size - 9), GREEN_DIM, 5)
    d = ImageDraw.Draw(img)
    trefoil(d, size / 2, size / 2, 17, GREEN)
    img.resize((size, size), Image.LANCZOS).save(os.path.join(HERE, "applogo.png"), optimize=True)


if __name__ == "__main__":
    strips()
    logo()
