#!/usr/bin/python3
"""Draws the game's pictures: the monitor housing and the two logos.

All three are our own drawings, made from rectangles, ellipses and polygons.
Run with Debian's Python (python3-pil):
    /usr/bin/python3 resources/game/images/make_images.py
"""
import math
import os

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 3  # supersampling factor for smooth edges


def scaled(box):
    return [v * SS for v in box]


def monitor():
    """900 x 800 housing of a beige 1980s terminal with a dark glass.

    The host window puts the terminal at x 1/16 .. 15/16 and y 1/12 .. 5/6 of
    the picture, so the glass is drawn a little larger than that and the
    larger bottom part carries the chin with the badge, the LED and the foot.
    """
    w, h = 900, 800
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    # Foot under the case.
    d.polygon(scaled([300, 740, 600, 740, 650, 796, 250, 796]), fill=(150, 142, 122, 255))
    d.rectangle(scaled([250, 786, 650, 798]), fill=(120, 113, 96, 255))

    # Case: outer shell, lighter front frame.
    d.rounded_rectangle(scaled([4, 4, 896, 756]), radius=40 * SS, fill=(176, 168, 146, 255))
    d.rounded_rectangle(scaled([12, 10, 888, 748]), radius=34 * SS, fill=(205, 197, 174, 255))

    # Bezel: a recessed darker ring around the glass.
    d.rounded_rectangle(scaled([30, 36, 870, 700]), radius=30 * SS, fill=(150, 143, 124, 255))
    d.rounded_rectangle(scaled([38, 44, 862, 692]), radius=26 * SS, fill=(92, 88, 78, 255))

    # Glass: nearly black with a faint green cast.
    d.rounded_rectangle(scaled([46, 52, 854, 684]), radius=22 * SS, fill=(6, 10, 7, 255))

    # Chin: badge, vents, power LED and two knobs.
    d.rounded_rectangle(scaled([60, 712, 230, 736]), radius=4 * SS, fill=(70, 66, 58, 255))
    draw_badge(d, 70, 716)  # block letters: the picture needs no font file
    for i in range(12):
        x = 360 + i * 14
        d.rounded_rectangle(scaled([x, 714, x + 6, 734]), radius=3 * SS, fill=(160, 152, 132, 255))
    d.ellipse(scaled([700, 716, 716, 732]), fill=(40, 200, 40, 255))
    d.ellipse(scaled([703, 719, 709, 725]), fill=(190, 255, 190, 255))
    for cx in (770, 830):
        d.ellipse(scaled([cx - 14, 710, cx + 14, 738]), fill=(120, 113, 96, 255))
        d.ellipse(scaled([cx - 10, 714, cx + 10, 734]), fill=(185, 177, 155, 255))
        d.line(scaled([cx, 716, cx, 724]), fill=(90, 85, 72, 255), width=2 * SS)

    img = img.resize((w, h), Image.LANCZOS)

    # Soft light on the glass and a shadow line under the top of the case.
    glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    g = ImageDraw.Draw(glow)
    g.ellipse([120, 70, 520, 260], fill=(120, 160, 120, 14))
    glow = glow.filter(ImageFilter.GaussianBlur(40))
    img = Image.alpha_composite(img, glow)
    img.save(os.path.join(HERE, "monitor.png"), optimize=True)


# 5 x 7 block letters for the badge, so the picture needs no font file.
LETTERS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
}


def draw_badge(d, x, y, px=2):
    for ch in "TS-1986":
        rows = LETTERS[ch]
        for r, line in enumerate(rows):
            for c, cell in enumerate(line):
                if cell == "#":
                    d.rectangle(scaled([x + c * px, y + r * px, x + c * px + px - 0.2, y + r * px + px - 0.2]),
                                fill=(214, 206, 182, 255))
        x += 6 * px + 6


LIME = (0, 255, 0, 255)


def trefoil(d, cx, cy, r_in, r_out, hub):
    for k in range(3):
        a0 = math.radians(-90 + k * 120 - 30)
        a1 = math.radians(-90 + k * 120 + 30)
        pts = []
        steps = 24
        for i in range(steps + 1):
            a = a0 + (a1 - a0) * i / steps
            pts.append((cx + r_out * math.cos(a), cy + r_out * math.sin(a)))
        for i in range(steps, -1, -1):
            a = a0 + (a1 - a0) * i / steps
            pts.append((cx + r_in * math.cos(a), cy + r_in * math.sin(a)))
        d.polygon([v * SS for p in pts for v in p], fill=LIME)
    d.ellipse(scaled([cx - hub, cy - hub, cx + hub, cy + hub]), fill=LIME)


def title_logo():
    """256 x 256: a lime radiation trefoil in a ring, drawn in coarse pixels."""
    w = h = 256
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse(scaled([8, 8, 248, 248]), outline=LIME, width=12 * SS)
    trefoil(d, 128, 128, 34, 100, 22)
    img = img.resize((64, 64), Image.BOX).resize((w, h), Image.NEAREST)
    img = img.point(lambda v: 255 if v > 127 else 0)
    img.save(os.path.join(HERE, "logo_title.png"), optimize=True)


def ending_logo():
    """480 x 160: the plant's skyline at dusk, lime on transparent, coarse pixels."""
    w, h = 480, 160
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Two cooling towers: hyperbolic outlines.
    for left in (30, 130):
        pts_l, pts_r = [], []
        for i in range(21):
            t = i / 20
            y = 150 - t * 110
            half = 40 - 18 * math.sin(t * math.pi * 0.8)
            pts_l.append((left + 45 - half, y))
            pts_r.append((left + 45 + half, y))
        poly = pts_l + list(reversed(pts_r))
        d.polygon([v * SS for p in poly for v in p], fill=LIME)
    # Reactor halls and the ventilation stack.
    d.rectangle(scaled([230, 90, 450, 150]), fill=LIME)
    d.rectangle(scaled([300, 60, 380, 90]), fill=LIME)
    d.polygon(scaled([395, 20, 405, 20, 412, 90, 388, 90]), fill=LIME)
    for i in range(3):
        d.rectangle(scaled([390, 30 + i * 20, 410, 33 + i * 20]), fill=(0, 0, 0, 0))
    for x in range(245, 440, 22):
        d.rectangle(scaled([x, 105, x + 10, 120]), fill=(0, 0, 0, 0))
    d.rectangle(scaled([0, 150, 480, 156]), fill=LIME)
    img = img.resize((w // 4, h // 4), Image.BOX).resize((w, h), Image.NEAREST)
    img = img.point(lambda v: 255 if v > 127 else 0)
    img.save(os.path.join(HERE, "logo_ending.png"), optimize=True)


if __name__ == "__main__":
    monitor()
    title_logo()
    ending_logo()
