#!/usr/bin/python3
"""Draws the small indicators of the reactor pages and the notification bar.

Each is a 32 x 32 picture in two colours, lime on black, drawn from lines,
polygons and ellipses without smoothing, like the terminal's other glyphs:
    pump.gif     an impeller turning (8 frames)
    turbine.gif  a six-bladed turbine wheel turning (8 frames)
    output.gif   a lightning bolt over a running sine wave (8 frames)
    warning.gif  a blinking warning triangle (2 frames)
    reactor.png  an atom, still
The game sets each GIF's playing speed; the pumps' follow their percentage.
Run with Debian's Python (python3-pil):
    /usr/bin/python3 resources/game/images/make_indicators.py
"""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32
BLACK, LIME = 0, 1
PALETTE = [0, 0, 0, 0, 255, 0]


def canvas():
    img = Image.new("P", (SIZE, SIZE), BLACK)
    img.putpalette(PALETTE)
    return img, ImageDraw.Draw(img)


def rotate(points, angle, cx=15.5, cy=15.5):
    c, s = math.cos(angle), math.sin(angle)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def pump(frame, frames):
    img, d = canvas()
    d.ellipse([1, 1, 30, 30], outline=LIME, width=2)
    angle = 2 * math.pi / 3 * frame / frames  # three blades: a third of a turn loops
    for k in range(3):
        blade = [(15.5, 15.5), (15.5, 4), (21, 6), (18, 14)]
        d.polygon(rotate(blade, angle + k * 2 * math.pi / 3), fill=LIME)
    d.ellipse([12, 12, 19, 19], fill=BLACK, outline=LIME, width=1)
    return img


def turbine(frame, frames):
    img, d = canvas()
    d.rectangle([0, 0, 31, 31], outline=LIME, width=1)
    angle = 2 * math.pi / 6 * frame / frames
    for k in range(6):
        a = angle + k * 2 * math.pi / 6
        d.line(rotate([(15.5, 15.5), (15.5, 3)], a), fill=LIME, width=3)
        tip = rotate([(15.5, 3)], a)[0]
        d.ellipse([tip[0] - 1.5, tip[1] - 1.5, tip[0] + 1.5, tip[1] + 1.5], fill=LIME)
    d.ellipse([11, 11, 20, 20], fill=LIME)
    d.ellipse([14, 14, 17, 17], fill=BLACK)
    return img


def output(frame, frames):
    img, d = canvas()
    phase = 2 * math.pi * frame / frames
    wave = [(x, 25 + 4 * math.sin(x / 32 * 4 * math.pi - phase)) for x in range(32)]
    d.line(wave, fill=LIME, width=1)
    bolt = [(19, 1), (8, 15), (15, 15), (11, 22), (24, 9), (17, 9)]
    if frame % 4 < 3:  # the bolt flickers once a cycle
        d.polygon(bolt, fill=LIME)
    else:
        d.polygon(bolt, outline=LIME)
    return img


def warning(frame, frames):
    img, d = canvas()
    d.polygon([(16, 2), (30, 28), (2, 28)], outline=LIME, width=2)
    if frame == 0:
        d.rectangle([15, 10, 16, 20], fill=LIME)
        d.rectangle([15, 23, 16, 24], fill=LIME)
    return img


def reactor():
    img, d = canvas()
    for k in range(3):
        orbit = Image.new("1", (SIZE * 4, SIZE * 4), 0)
        ImageDraw.Draw(orbit).ellipse([4, 40, 123, 87], outline=1, width=5)
        orbit = orbit.rotate(k * 60, resample=Image.NEAREST).resize((SIZE, SIZE), Image.NEAREST)
        img.paste(LIME, mask=orbit)
    d.ellipse([13, 13, 18, 18], fill=LIME)
    return img


def save_gif(name, draw, frames, ms):
    images = [draw(i, frames) for i in range(frames)]
    images[0].save(os.path.join(HERE, name), save_all=True, append_images=images[1:],
                   duration=ms, loop=0, disposal=2, optimize=False)


def main():
    save_gif("pump.gif", pump, 8, 60)
    save_gif("turbine.gif", turbine, 8, 80)
    save_gif("output.gif", output, 8, 100)
    save_gif("warning.gif", warning, 2, 500)
    reactor().save(os.path.join(HERE, "reactor.png"), optimize=True)


if __name__ == "__main__":
    main()
