#!/usr/bin/python3
"""Draws the game's application icon: the title screen's radiation mark, lime
on the terminal's black, in the beige housing of the game's monitor.

- reactorium.svg: the scalable drawing (256 x 256 units).
- reactorium-N.png for N in 16, 24, 32, 48, 64, 128, 256.

Every size is drawn from the same shapes, but not by shrinking one picture:
from 48 px up the screen shows faint scan lines and the mark a soft phosphor
glow, as the SVG does; below that both would only blur it, so the small sizes
have a plain screen, a thinner housing and a bolder mark, and their edges are
sharpened toward whole pixels so that the three blades stay apart at 16 px.

Our own drawing from circles and polygons. Run with Debian's Python
(python3-pil, from scripts/install-deps.sh --generators):
    /usr/bin/python3 resources/icon/make_icon.py
"""
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 24, 32, 48, 64, 128, 256)
UNITS = 256  # the drawing's own coordinate space, as in the SVG
SS = 8  # supersampling for the PNGs

LIME = (0, 255, 0)  # the terminal's clLime, as on the title screen
SCREEN = (6, 10, 7)
SCANLINE = (16, 34, 20)
HOUSING = (205, 197, 174)
BEZEL = (87, 83, 74)


# The small sizes in their own pixels: rim, corner radius, ring radius and
# width, blade radii and hub, each leaving at least a pixel between the parts.
# At 16 px a ring would swallow those gaps, so the blades grow into its place.
SMALL = {
    16: dict(rim=1, corner=2.5, ring=(0, 0), blades=(2.3, 6.3), hub=1.3),
    24: dict(rim=1, corner=3, ring=(9.3, 1.4), blades=(3.0, 7.2), hub=1.7),
    32: dict(rim=2, corner=4, ring=(12.2, 1.8), blades=(4.0, 9.6), hub=2.3),
}


class Design:
    """Where everything goes, in units of the 256 x 256 drawing, for one size."""

    def __init__(self, size):
        self.detailed = size not in SMALL
        if self.detailed:
            # The housing, then the dark bezel inside it, then the screen.
            self.housing, self.housing_corner = (4, 4, 252, 252), 44
            self.bezel, self.bezel_corner = (20, 20, 236, 236), 32
            self.screen, self.screen_corner = (30, 30, 226, 226), 24
            # The mark: a ring, three blades of 60 degrees and a hub.
            self.ring_radius, self.ring_width = 80, 13
            self.blade_inner, self.blade_outer, self.hub = 29, 66, 17
            return
        px = UNITS / size
        small = SMALL[size]
        rim = small["rim"] * px
        # No bezel: a whole-pixel housing around the screen.
        self.housing, self.housing_corner = (0, 0, UNITS, UNITS), small["corner"] * px
        self.screen, self.screen_corner = (rim, rim, UNITS - rim, UNITS - rim), max(0, self.housing_corner - rim)
        self.bezel, self.bezel_corner = self.screen, self.screen_corner
        self.ring_radius, self.ring_width = (v * px for v in small["ring"])
        self.blade_inner, self.blade_outer = (v * px for v in small["blades"])
        self.hub = small["hub"] * px


def blade_points(cx, cy, inner, outer, k, steps=24):
    """Blade k (0 points up) as a polygon: the outer arc, then the inner one back."""
    start = math.radians(-90 + k * 120 - 30)
    end = math.radians(-90 + k * 120 + 30)
    angles = [start + (end - start) * i / steps for i in range(steps + 1)]
    outer_arc = [(cx + outer * math.cos(a), cy + outer * math.sin(a)) for a in angles]
    inner_arc = [(cx + inner * math.cos(a), cy + inner * math.sin(a)) for a in reversed(angles)]
    return outer_arc + inner_arc


# ---- SVG ----

def svg_blade(cx, cy, inner, outer, k):
    start = math.radians(-90 + k * 120 - 30)
    end = math.radians(-90 + k * 120 + 30)

    def at(r, a):
        return f"{cx + r * math.cos(a):.3f} {cy + r * math.sin(a):.3f}"

    return (f"M {at(outer, start)} A {outer} {outer} 0 0 1 {at(outer, end)} "
            f"L {at(inner, end)} A {inner} {inner} 0 0 0 {at(inner, start)} Z")


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def write_svg(design):
    c = UNITS / 2
    h, b, s = design.housing, design.bezel, design.screen
    blades = "\n".join(
        f'    <path d="{svg_blade(c, c, design.blade_inner, design.blade_outer, k)}"/>' for k in range(3))
    svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- Reactorium 1986: the radiation mark of the title screen on the terminal's
     screen, in the monitor's housing. Made by make_icon.py. -->
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <pattern id="scanlines" width="4" height="4" patternUnits="userSpaceOnUse">
      <rect width="4" height="2" fill="{hex_colour(SCANLINE)}"/>
    </pattern>
    <filter id="glow" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur stdDeviation="5"/>
    </filter>
    <g id="mark" fill="{hex_colour(LIME)}">
      <circle cx="{c}" cy="{c}" r="{design.ring_radius}" fill="none" stroke="{hex_colour(LIME)}"
              stroke-width="{design.ring_width}"/>
{blades}
      <circle cx="{c}" cy="{c}" r="{design.hub}"/>
    </g>
  </defs>
  <rect x="{h[0]}" y="{h[1]}" width="{h[2] - h[0]}" height="{h[3] - h[1]}" rx="{design.housing_corner}"
        fill="{hex_colour(HOUSING)}"/>
  <rect x="{b[0]}" y="{b[1]}" width="{b[2] - b[0]}" height="{b[3] - b[1]}" rx="{design.bezel_corner}"
        fill="{hex_colour(BEZEL)}"/>
  <rect x="{s[0]}" y="{s[1]}" width="{s[2] - s[0]}" height="{s[3] - s[1]}" rx="{design.screen_corner}"
        fill="{hex_colour(SCREEN)}"/>
  <rect x="{s[0]}" y="{s[1]}" width="{s[2] - s[0]}" height="{s[3] - s[1]}" rx="{design.screen_corner}"
        fill="url(#scanlines)"/>
  <use xlink:href="#mark" filter="url(#glow)" opacity="0.55"/>
  <use xlink:href="#mark"/>
</svg>
"""
    with open(os.path.join(HERE, "reactorium.svg"), "w", encoding="utf-8") as out:
        out.write(svg)


# ---- PNG ----

def mask(size, draw):
    """A coverage mask of size x size pixels, drawn in units through draw(d, scale)."""
    big = Image.new("L", (size * SS, size * SS), 0)
    draw(ImageDraw.Draw(big), size * SS / UNITS)
    return big.resize((size, size), Image.BOX)


def sharpen(coverage, size):
    """Pushes partly covered pixels toward none or whole, the more the smaller the icon."""
    if size > 32:
        return coverage
    low, high = {16: (70, 170), 24: (50, 200), 32: (30, 220)}[size]
    return coverage.point(lambda v: 0 if v <= low else 255 if v >= high else round((v - low) * 255 / (high - low)))


def rounded(box, radius):
    def draw(d, k):
        d.rounded_rectangle([v * k for v in box], radius=radius * k, fill=255)
    return draw


def mark(design):
    c = UNITS / 2

    def draw(d, k):
        r, w = design.ring_radius, design.ring_width
        if w:
            d.ellipse([(c - r - w / 2) * k, (c - r - w / 2) * k, (c + r + w / 2) * k, (c + r + w / 2) * k], fill=255)
            d.ellipse([(c - r + w / 2) * k, (c - r + w / 2) * k, (c + r - w / 2) * k, (c + r - w / 2) * k], fill=0)
        for blade in range(3):
            d.polygon([(x * k, y * k) for x, y in blade_points(c, c, design.blade_inner, design.blade_outer, blade)],
                      fill=255)
        d.ellipse([(c - design.hub) * k, (c - design.hub) * k, (c + design.hub) * k, (c + design.hub) * k], fill=255)
    return draw


def scanlines(size):
    def draw(d, k):
        for y in range(0, UNITS, 4):
            d.rectangle([0, y * k, UNITS * k, (y + 2) * k - 1], fill=255)
    return mask(size, draw)


def layer(img, colour, coverage):
    img.paste(Image.new("RGBA", img.size, colour + (255,)), (0, 0), coverage)


def render(size):
    design = Design(size)
    # Painted on the housing's colour throughout; its outline becomes the
    # icon's alpha at the end, so the edge pixels keep their colour.
    img = Image.new("RGBA", (size, size), HOUSING + (255,))
    housing = sharpen(mask(size, rounded(design.housing, design.housing_corner)), size)
    screen = mask(size, rounded(design.screen, design.screen_corner))
    layer(img, BEZEL, mask(size, rounded(design.bezel, design.bezel_corner)))
    layer(img, SCREEN, screen)
    symbol = sharpen(mask(size, mark(design)), size)
    if design.detailed:
        layer(img, SCANLINE, ImageChops.multiply(scanlines(size), screen))
        blur = symbol.filter(ImageFilter.GaussianBlur(5 * size / UNITS))
        layer(img, LIME, blur.point(lambda v: round(v * 0.55)))
    layer(img, LIME, symbol)
    img.putalpha(housing)
    img.save(os.path.join(HERE, f"reactorium-{size}.png"), optimize=True)


if __name__ == "__main__":
    write_svg(Design(UNITS))
    for size in SIZES:
        render(size)
