#!/usr/bin/python3
"""Makes the seven surveillance feeds (Assets/Video/cameras/*.mp4): black and
white 640x480 (4:3, the shape of the game's video panel) pictures at 25 fps
drawn from simple 3D rooms, aged by a CCTV look (soft optics, grain, flicker,
a rolling hum bar, tape glitches), with a burnt-in camera label, and a sound
track as loud as the terminal's hum that plays beside it.

No date or clock is burnt in: the feeds play on days from 1982 to 2000, and
the game draws the day's date and its clock over the picture in the same
lettering. Every moving thing repeats exactly over the feed's length, so the
game's endless replay shows no jump.

    make_videos.py [Assets folder] [feed names...]
"""

import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont
from scipy.ndimage import gaussian_filter

import synth
from scene3d import Camera, Lights, Scene, person, render, rot

W, H = 640, 480
SS = 2                      # pictures are drawn at twice the size, then reduced
FPS = 25
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
# The sound track's integrated loudness. The game plays the mono track on
# both speakers, 3 LU louder than it measures, beside the terminal's hum
# (pc_noise, -28.3 LUFS): the feed sits just over the hum.
SOUND_LUFS = -30.0
SOUND_PEAK = 10 ** (-1.0 / 20)


# ------------------------------------------------------------------ the CCTV look

class Look:
    def __init__(self, grain=0.045, flicker=0.02, glitch_rate=0.02, gamma=1.1, blur=0.9,
                 bloom=0.35, vignette=0.35, hum_bar=0.06, shake=0.0, seed=0):
        self.__dict__.update(locals())
        del self.__dict__["self"]


def vignette_mask(strength):
    y, x = np.mgrid[0:H, 0:W]
    r2 = ((x - W / 2) / (W / 2)) ** 2 + ((y - H / 2) / (H / 2)) ** 2
    return 1.0 - strength * np.clip(r2 / 2.0, 0, 1) ** 1.2


def grain(rng, strength):
    """Analogue grain: coarse blotches under a finer sparkle."""
    coarse = rng.standard_normal((H // 2, W // 2))
    coarse = np.repeat(np.repeat(coarse, 2, axis=0), 2, axis=1)
    fine = rng.standard_normal((H, W))
    return strength * (0.7 * gaussian_filter(coarse, 0.7) + 0.45 * fine)


def cctv(img, i, frames, look, vig):
    """Applies the camera and tape defects to frame i of frames (float 0..1)."""
    rng = np.random.default_rng(look.seed * 100003 + i)
    t = i / frames  # 0..1 around the loop
    x = gaussian_filter(img, look.blur)
    x = np.clip(x, 0, 1) ** look.gamma
    if look.bloom:
        x = x + look.bloom * gaussian_filter(np.clip(x - 0.65, 0, None), 6.0)
    # Mains flicker and a soft hum bar rolling down twice per loop.
    gain = 1.0 + look.flicker * (math.sin(2 * math.pi * 7 * t) * 0.6 + rng.uniform(-1, 1) * 0.4)
    rows = np.arange(H)[:, None]
    bar_y = ((2 * t) % 1.0) * (H + 120) - 60
    gain = gain * (1.0 - look.hum_bar * np.exp(-((rows - bar_y) / 40.0) ** 2))
    x = x * gain * vig
    x = x + grain(rng, look.grain)
    x[::2] *= 0.965  # interlace
    if rng.uniform() < look.glitch_rate:
        x = tape_glitch(x, rng)
    if look.shake:
        dx, dy = (int(round(look.shake * v)) for v in (math.sin(2 * math.pi * 23 * t) + rng.uniform(-0.5, 0.5),
                                                       math.cos(2 * math.pi * 17 * t) + rng.uniform(-0.5, 0.5)))
        x = np.roll(np.roll(x, dy, axis=0), dx, axis=1)
    return x


def tape_glitch(x, rng):
    """A band of lines torn sideways with a streak of noise: a tape dropout."""
    x = x.copy()
    y0 = int(rng.integers(0, H - 12))
    h = int(rng.integers(3, 14))
    shift = int(rng.integers(-18, 18))
    x[y0:y0 + h] = np.roll(x[y0:y0 + h], shift, axis=1)
    streak = rng.uniform(0.5, 1.0, (min(h, 3), W)) * (rng.uniform(size=(min(h, 3), W)) > 0.6)
    x[y0:y0 + streak.shape[0]] = np.maximum(x[y0:y0 + streak.shape[0]], streak)
    return x


# ------------------------------------------------------------------ on-screen text

class Osd:
    """The burnt-in camera label, white with a dark rim. (The game draws the
    date and clock below it, 34 pixels from the bottom edge, 20 high.)"""

    def __init__(self, label, place):
        self.big = ImageFont.truetype(FONT, 20)
        self.small = ImageFont.truetype(FONT, 14)
        self.fixed = self._text([((16, 12), label, self.big), ((16, 36), place, self.small)])

    def _text(self, items):
        img = Image.new("LA", (W, H), (0, 0))
        d = ImageDraw.Draw(img)
        for xy, text, font in items:
            d.text(xy, text, font=font, fill=(235, 255), stroke_width=2, stroke_fill=(15, 255))
        a = np.asarray(img, dtype=float) / 255.0
        return a[..., 0], a[..., 1]

    def extra(self, items):
        return self._text(items)

    @staticmethod
    def put(x, layer):
        value, alpha = layer
        return x * (1 - alpha) + value * alpha


# ------------------------------------------------------------------ feeds

class Feed:
    """A camera feed. Subclasses build the still room and add what moves."""
    seconds = 16.0
    label = place = ""
    look = Look()

    def __init__(self):
        self.frames = int(self.seconds * FPS)
        self.osd = Osd(self.label, self.place)

    # The still picture: drawn once.
    def build(self, scene):
        pass

    # What moves: drawn over the still picture for each frame.
    def moving(self, scene, t):
        pass

    def lights(self):
        return Lights()

    def camera(self):
        raise NotImplementedError

    def blinkers(self):
        """(x, y, radius, period in frames, phase, duty) in picture pixels."""
        return []

    def post(self, x, i):
        return x

    def sound(self):
        raise NotImplementedError

    def overlay(self, x, i):
        return x

    def frames_iter(self):
        cam = self.camera()
        lights = self.lights()
        still = Scene(cam, lights)
        self.build(still)
        base = render(still, W * SS, H * SS)
        blink = self.blinkers()
        vig = vignette_mask(self.look.vignette)
        for i in range(self.frames):
            t = i / FPS
            img = base.copy()
            d = ImageDraw.Draw(img)
            for bx, by, r, period, ph, duty, level in blink:
                if ((i + ph) % period) < duty * period:
                    d.ellipse([bx - r, by - r, bx + r, by + r], fill=level)
            dyn = Scene(cam, lights)
            self.moving(dyn, t)
            dyn.draw(img)
            x = np.asarray(img.resize((W, H), Image.BOX), dtype=float) / 255.0
            x = self.post(x, i)
            x = cctv(x, i, self.frames, self.look, vig)
            x = self.overlay(x, i)
            x = Osd.put(x, self.osd.fixed)
            yield (np.clip(x, 0, 1) * 255 + 0.5).astype(np.uint8)


def loud_enough(audio):
    """Brings the track to SOUND_LUFS with one gain (the loop stays a loop);
    peaks above SOUND_PEAK are rounded off so nothing clips."""
    x = audio * 10 ** ((SOUND_LUFS - synth.loudness(audio[:, 0])) / 20)
    over = np.abs(x) > SOUND_PEAK * 0.5
    if np.any(np.abs(x) > SOUND_PEAK):
        knee = SOUND_PEAK * 0.5
        x = np.where(over, np.sign(x) * (knee + knee * np.tanh((np.abs(x) - knee) / knee)), x)
    return x


def encode(feed, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        audio = loud_enough(feed.sound())
        assert len(audio) == synth.samples(feed.seconds)
        # One channel goes in: the encoder would otherwise fold the two
        # identical ones into a mono track 3 dB louder than measured.
        synth.write_wav(audio[:, 0], wav)
        cmd = ["ffmpeg", "-v", "error", "-y",
               "-f", "rawvideo", "-pix_fmt", "gray", "-s", f"{W}x{H}", "-r", str(FPS), "-i", "-",
               "-i", wav,
               "-map", "0:v", "-map", "1:a",
               # No B-frames: every packet decodes to its own picture at once,
               # so a feed that stops at end of file loses no frames.
               "-c:v", "libx264", "-preset", "slow", "-crf", str(feed.crf), "-bf", "0", "-g", "50",
               # The rate cap keeps the seven feeds smaller than the 16:9 ones
               # they replaced: the repository keeps every version.
               "-maxrate", "1000k", "-bufsize", "2000k",
               "-pix_fmt", "yuv420p", "-profile:v", "high",
               "-c:a", "aac", "-b:a", "48k", "-ac", "1", "-ar", "48000",
               "-map_metadata", "-1", "-movflags", "+faststart", path]
        proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
        for frame in feed.frames_iter():
            proc.stdin.write(frame.tobytes())
        proc.stdin.close()
        if proc.wait():
            raise RuntimeError(f"ffmpeg failed for {path}")


# ------------------------------------------------------------------ sound beds

def room_tone(seconds, seed, level_db=-40.0, hum=0.3, vent=1.0, low=80.0, high=5000.0, tilt=0.8):
    n = synth.samples(seconds)
    t = np.arange(n) / synth.SR
    x = vent * synth.shaped_noise(n, seed, low, high, tilt)
    x += hum * (np.sin(2 * np.pi * 50 * t) + 0.8 * np.sin(2 * np.pi * 100 * t + 1) + 0.3 * np.sin(2 * np.pi * 150 * t))
    return x / np.sqrt(np.mean(x * x)) * 10 ** (level_db / 20)


def place_events(n, events, seconds):
    """Adds short sounds at times (seconds) into a loop of n samples, wrapping."""
    out = np.zeros(n)
    for at, sig in events:
        s = synth.samples(at) % n
        end = s + len(sig)
        if end <= n:
            out[s:end] += sig
        else:
            out[s:] += sig[:n - s]
            out[:end - n] += sig[n - s:]
    return out


def footstep(seed, level=0.02):
    n = synth.samples(0.12)
    x = synth.filt(synth.noise(n, seed), "low", 1800.0) * synth.exp_decay(n, 0.018)
    x += 0.5 * synth.sine(110.0, n) * synth.exp_decay(n, 0.02)
    return x * level


def mono_loop(x):
    return np.stack([x, x], axis=1)


# ------------------------------------------------------------------ helpers for rooms

def fov_4x3(fov):
    """The rooms were framed for a 16:9 picture with a horizontal field of
    view fov. In 4:3 the picture keeps most of its width and grows downward
    and upward a little: a view 15 % narrower in tangent than fov."""
    return math.degrees(2 * math.atan(0.85 * math.tan(math.radians(fov / 2))))


def walk_path(t, seconds, legs):
    """Position, heading and leg phase along a looping path. legs: list of
    (duration, start, end) in seconds and (x, z) points; a leg whose start
    equals its end is a pause."""
    total = sum(d for d, _, _ in legs)
    t = t % total
    dist_before = 0.0
    for d, a, b in legs:
        a, b = np.asarray(a, float), np.asarray(b, float)
        length = float(np.linalg.norm(b - a))
        if t < d:
            f = t / d
            pos = a + (b - a) * f
            heading = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])) if length else None
            return pos, heading, dist_before + length * f, length > 0
        t -= d
        dist_before += length
    a = np.asarray(legs[-1][2], float)
    return a, None, dist_before, False


def path_length(legs):
    return sum(float(np.linalg.norm(np.asarray(b, float) - np.asarray(a, float))) for _, a, b in legs)


def leg_phase(dist, legs):
    """The stride is fitted to the path so the legs are back in step at the loop."""
    total = path_length(legs)
    steps = max(1, round(total / 1.4))
    return 2 * math.pi * dist * steps / total


def panel_lights(scene, x0, x1, y0, y1, z, rows, cols, rng, on_level=0.95, off_level=0.15, size=0.035):
    pts = []
    for r_ in range(rows):
        for c in range(cols):
            x = x0 + (x1 - x0) * (c + 0.5) / cols
            y = y0 + (y1 - y0) * (r_ + 0.5) / rows
            on = rng.uniform() < 0.35
            lvl = on_level * rng.uniform(0.7, 1.0) if on else off_level
            scene.quad([(x - size, y - size, z), (x + size, y - size, z), (x + size, y + size, z), (x - size, y + size, z)],
                       lvl, layer=2, emissive=True)
            pts.append((x, y, z))
    return pts


def blinkers_from(cam, points, rng, fraction, frames, level=250, radius_m=0.045):
    """Some of the panel lamps blink, each with a period that divides the loop."""
    out = []
    periods = [p for p in (10, 20, 25, 40, 50, 80, 100) if frames % p == 0]
    for p in points:
        if rng.uniform() >= fraction:
            continue
        uv = cam.project(np.array(p))[0]
        depth = float(cam.to_cam(np.array([p]))[0, 2])
        r = max(1.5, cam.f * radius_m / depth)
        period = int(rng.choice(periods))
        out.append((uv[0], uv[1], r, period, int(rng.integers(0, period)), rng.uniform(0.3, 0.6), level))
    return out


# ------------------------------------------------------------------ camera 1: the control room

class ControlRoom(Feed):
    label, place = "CAM 01", "SALA DE COMANDA - BLOC 4"
    look = Look(seed=1)
    crf = 27
    walk = [(6.0, (-5.2, 10.7), (2.6, 10.7)), (4.0, (2.6, 10.7), (2.6, 10.7)), (6.0, (2.6, 10.7), (-5.2, 10.7))]

    def camera(self):
        return Camera((6.3, 3.4, -0.8), -24.0, 14.0, W * SS, H * SS, fov=fov_4x3(74))

    def lights(self):
        l = Lights(ambient=0.30, dir_power=0.15)
        for x in (-5, -2, 1, 4):
            for z in (2, 5, 8, 11):
                l.point((x, 3.3, z), 0.16, 4.5)
        return l

    def build(self, s):
        s.tiled((-7, 0, -1), (14, 0, 0), (0, 0, 13), 23, 21, 0.42, jitter=0.07, seed=1, grout=0.8)
        s.tiled((-7, 0, 12), (14, 0, 0), (0, 3.6, 0), 14, 4, 0.5, jitter=0.03, seed=2)
        s.tiled((-7, 0, -1), (0, 0, 13), (0, 3.6, 0), 13, 4, 0.5, jitter=0.03, seed=3)
        s.tiled((7, 0, -1), (0, 0, 13), (0, 3.6, 0), 13, 4, 0.5, jitter=0.03, seed=4)
        s.tiled((-7, 3.6, -1), (14, 0, 0), (0, 0, 13), 14, 13, 0.55, jitter=0.04, seed=5, grout=0.85)
        for x in (-5, -2, 1, 4):
            for z in (2, 5, 8, 11):
                s.quad([(x - 0.6, 3.58, z - 0.15), (x + 0.6, 3.58, z - 0.15), (x + 0.6, 3.58, z + 0.15), (x - 0.6, 3.58, z + 0.15)],
                       0.97, layer=1, emissive=True)
        rng = np.random.default_rng(10)
        self.lamps = []
        # The wall of instrument cabinets, the core map in the middle.
        x = -6.6
        while x < 6.5:
            w = 1.05
            s.box((x, 0, 11.55), (x + w, 2.7, 12.0), 0.36, layer=1)
            z = 11.54
            if -1.7 < x + w / 2 < 1.7:
                pass
            else:
                self.lamps += panel_lights(s, x + 0.1, x + w - 0.1, 1.9, 2.55, z, 5, 6, rng)
                for k in range(3):
                    s.disc((x + 0.2 + k * 0.32, 1.45, z), 0.11, 0.8, layer=2, normal=(0, 0, -1), emissive=True)
                    s.disc((x + 0.2 + k * 0.32, 1.45, z - 0.001), 0.085, 0.55, layer=2, normal=(0, 0, -1), emissive=True)
                s.quad([(x + 0.1, 0.9, z), (x + w - 0.1, 0.9, z), (x + w - 0.1, 1.15, z), (x + 0.1, 1.15, z)], 0.7, layer=2, emissive=True)
            x += w + 0.05
        # Core map: a disc of lamps.
        s.box((-1.6, 0.6, 11.5), (1.6, 3.0, 11.6), 0.3, layer=1)
        for i in range(-9, 10):
            for j in range(-9, 10):
                if i * i + j * j > 85:
                    continue
                px, py = i * 0.075, 1.8 + j * 0.075
                lvl = 0.9 if rng.uniform() < 0.55 else 0.25
                s.quad([(px - 0.025, py - 0.025, 11.49), (px + 0.025, py - 0.025, 11.49), (px + 0.025, py + 0.025, 11.49),
                        (px - 0.025, py + 0.025, 11.49)], lvl, layer=2, emissive=True)
                if rng.uniform() < 0.06:
                    self.lamps.append((px, py, 11.49))
        # Panels on the left wall and a door.
        for k in range(6):
            z0 = 1.0 + k * 1.6
            s.box((-7, 0, z0), (-6.6, 2.4, z0 + 1.4), 0.34, layer=1)
            for r_ in range(4):
                for c in range(5):
                    zz = z0 + 0.15 + c * 0.26
                    yy = 1.6 + r_ * 0.17
                    lvl = 0.9 if rng.uniform() < 0.35 else 0.15
                    s.quad([(-6.59, yy, zz), (-6.59, yy, zz + 0.06), (-6.59, yy + 0.06, zz + 0.06), (-6.59, yy + 0.06, zz)],
                           lvl, layer=2, emissive=True)
        # The operators' console: a long desk with a raised instrument strip.
        s.box((-5.2, 0, 6.4), (3.2, 0.78, 7.2), 0.33)
        s.box((-5.2, 0.78, 6.95), (3.2, 1.25, 7.25), 0.3)
        for k in range(40):
            xx = -5.0 + k * 0.2
            lvl = 0.85 if rng.uniform() < 0.4 else 0.2
            s.quad([(xx, 1.05, 6.94), (xx + 0.06, 1.05, 6.94), (xx + 0.06, 1.12, 6.94), (xx, 1.12, 6.94)], lvl, emissive=True)
        for xx in (-3.8, -1.0, 1.8):
            s.box((xx - 0.25, 0.78, 6.98), (xx + 0.25, 1.2, 7.0), 0.75)  # small screens
        for xx in (-3.6, -0.6):
            s.box((xx - 0.25, 0.0, 5.1), (xx + 0.25, 0.45, 5.6), 0.25)
            s.box((xx - 0.25, 0.45, 5.05), (xx + 0.25, 1.0, 5.15), 0.25)
        # Pipes and a duct along the ceiling.
        s.box((-7, 3.2, 11.2), (7, 3.35, 11.35), 0.6, layer=1)
        s.box((-7, 3.0, 3.0), (7, 3.3, 3.4), 0.55, layer=1)

    def blinkers(self):
        cam = self.camera()
        return blinkers_from(cam, self.lamps, np.random.default_rng(12), 0.25, self.frames)

    def moving(self, s, t):
        sway = math.sin(2 * math.pi * t / self.seconds)
        person(s, (-3.6, 0, 5.3), 8 * sway, seated=True, lean=6 + 4 * sway, albedo=0.3, head_albedo=0.45)
        person(s, (-0.6, 0, 5.3), -5 * math.sin(2 * math.pi * 2 * t / self.seconds), seated=True, lean=3, albedo=0.26, head_albedo=0.42)
        pos, heading, dist, walking = walk_path(t, self.seconds, self.walk)
        person(s, (pos[0], 0, pos[1]), heading if heading is not None else 180.0,
               phase=leg_phase(dist, self.walk) if walking else None, albedo=0.3, head_albedo=0.5)

    def sound(self):
        n = synth.samples(self.seconds)
        x = room_tone(self.seconds, 101, -42.0, hum=0.25)
        chirp = synth.pulse(1200.0, synth.samples(0.08), 0.5) * synth.adsr(synth.samples(0.08), 0.002, 0.0, 1.0, 0.02) * 0.004
        ticks = [(at, synth.filt(synth.noise(synth.samples(0.01), int(at * 10)), "high", 2000.0) * 0.004)
                 for at in np.arange(0.37, self.seconds, 1.31)]
        steps = [(at, footstep(int(at * 100), 0.012)) for at in list(np.arange(0.2, 6.0, 0.55)) + list(np.arange(10.2, 16.0, 0.55))]
        x += place_events(n, [(4.0, chirp), (12.0, chirp)] + ticks + steps, self.seconds)
        return mono_loop(x)


# ------------------------------------------------------------------ camera 2: the technical office

class Office(Feed):
    label, place = "CAM 02", "BIROU TEHNIC - BLOC 4"
    look = Look(seed=2)
    crf = 27
    abandoned = False

    def camera(self):
        return Camera((3.6, 2.75, 0.3), -32.0, 24.0, W * SS, H * SS, fov=fov_4x3(82))

    def lights(self):
        if self.abandoned:
            l = Lights(ambient=0.2, direction=(-0.2, -0.6, -1.0), dir_power=0.1)
            l.point((0.5, 1.7, 7.6), 1.1, 4.5)
            return l
        l = Lights(ambient=0.3, dir_power=0.15)
        for x in (-2, 1.5):
            for z in (2.5, 6):
                l.point((x, 2.9, z), 0.18, 3.5)
        l.point((0.5, 1.6, 8.5), 0.25, 3.0)
        return l

    def build(self, s):
        ab = self.abandoned
        rng = np.random.default_rng(20)
        s.tiled((-4, 0, -1), (8, 0, 0), (0, 0, 9), 16, 18, 0.4 if not ab else 0.32, jitter=0.09 if not ab else 0.25, seed=21, grout=0.85)
        s.tiled((-4, 0, 8), (8, 0, 0), (0, 3, 0), 8, 3, 0.55 if not ab else 0.4, jitter=0.03 if not ab else 0.2, seed=22)
        s.tiled((-4, 0, -1), (0, 0, 9), (0, 3, 0), 9, 3, 0.55 if not ab else 0.38, jitter=0.03 if not ab else 0.2, seed=23)
        s.tiled((4, 0, -1), (0, 0, 9), (0, 3, 0), 9, 3, 0.5, jitter=0.03, seed=24)
        missing = (lambda i, j: (i, j) in {(2, 5), (3, 5), (5, 2), (1, 7)}) if ab else None
        s.tiled((-4, 3, -1), (8, 0, 0), (0, 0, 9), 8, 9, 0.6 if not ab else 0.3, jitter=0.05, seed=25, grout=0.8, skip=missing)
        # Window with blinds (broken in the abandoned room).
        wx0, wx1, wy0, wy1 = -0.8, 1.8, 1.0, 2.4
        s.quad([(wx0, wy0, 7.99), (wx1, wy0, 7.99), (wx1, wy1, 7.99), (wx0, wy1, 7.99)], 0.95, layer=1, emissive=True)
        if not ab:
            for k in range(14):
                y = wy0 + (k + 0.5) * (wy1 - wy0) / 14
                s.quad([(wx0, y, 7.97), (wx1, y, 7.97), (wx1, y + 0.05, 7.97), (wx0, y + 0.05, 7.97)], 0.55, layer=2, emissive=True)
        else:
            for k in range(5):
                y = wy0 + 0.9 + k * 0.1
                s.quad([(wx0, y, 7.97), (wx1, y - 0.5, 7.97), (wx1, y - 0.45, 7.97), (wx0, y + 0.05, 7.97)], 0.45, layer=2, emissive=True)
            for a, b in (((0.2, 2.4), (0.6, 1.6)), ((0.6, 1.6), (0.1, 1.0)), ((0.6, 1.6), (1.5, 1.3))):
                s.quad([(a[0], a[1], 7.96), (b[0], b[1], 7.96), (b[0] + 0.02, b[1], 7.96), (a[0] + 0.02, a[1], 7.96)], 0.2, layer=2, emissive=True)
        s.box((wx0 - 0.05, wy0 - 0.08, 7.9), (wx1 + 0.05, wy0, 8.0), 0.6, layer=1)
        # Shelves of binders on the back wall, a clock, a notice board.
        for k, x0 in enumerate((-3.8, -2.6)):
            s.box((x0, 0, 7.5), (x0 + 1.1, 2.2, 8.0), 0.4, layer=1)
            for shelf in range(4):
                y = 0.2 + shelf * 0.5
                for b in range(11):
                    if ab and rng.uniform() < 0.5:
                        continue
                    xb = x0 + 0.05 + b * 0.095
                    s.quad([(xb, y, 7.49), (xb + 0.08, y, 7.49), (xb + 0.08, y + 0.36, 7.49), (xb, y + 0.36, 7.49)],
                           rng.uniform(0.3, 0.8), layer=2)
        s.disc((2.8, 2.4, 7.98), 0.22, 0.85 if not ab else 0.5, layer=1, normal=(0, 0, -1))
        for ang, ln in ((300.0, 0.12), (60.0, 0.17)):
            a = math.radians(ang)
            dx, dy = math.sin(a) * ln, math.cos(a) * ln
            s.quad([(2.8, 2.4, 7.97), (2.8 + dx, 2.4 + dy, 7.97), (2.8 + dx + 0.015, 2.4 + dy, 7.97), (2.815, 2.4, 7.97)], 0.1, layer=2, emissive=True)
        s.box((2.2, 1.0, 7.95), (3.6, 1.9, 8.0), 0.5, layer=1)
        for k in range(6):
            px, py = 2.3 + (k % 3) * 0.42, 1.1 + (k // 3) * 0.4
            s.quad([(px, py, 7.94), (px + 0.3, py, 7.94), (px + 0.3, py + 0.32, 7.94), (px, py + 0.32, 7.94)], 0.85, layer=2)
        # Filing cabinets along the left wall and a door.
        for k in range(4):
            z0 = 2.0 + k * 0.75
            if ab and k == 2:
                s.box((-3.9, 0, z0), (-2.6, 0.7, z0 + 0.6), 0.45, rotation=rot(0, 0, 90), pivot=(-3.3, 0.0, z0))
                continue
            s.box((-4, 0, z0), (-3.4, 1.4, z0 + 0.7), 0.5, layer=1)
            for dr in range(3):
                y = 0.15 + dr * 0.43
                s.quad([(-3.39, y, z0 + 0.1), (-3.39, y, z0 + 0.6), (-3.39, y + 0.35, z0 + 0.6), (-3.39, y + 0.35, z0 + 0.1)], 0.62, layer=2)
        s.quad([(-3.99, 0, 5.6), (-3.99, 0, 6.6), (-3.99, 2.1, 6.6), (-3.99, 2.1, 5.6)], 0.32, layer=1)
        # Desks with terminals, chairs.
        self.desks = [(-1.8, 4.2, 0.0), (1.3, 4.2, 0.0), (-1.8, 6.3, 0.0)]
        if ab:
            self.desks = [(-1.5, 4.0, 14.0), (1.6, 4.5, -9.0), (-2.0, 6.3, 4.0)]
        for k, (x, z, angle) in enumerate(self.desks):
            r_ = rot(angle)
            piv = (x, 0, z)
            s.box((x - 0.8, 0.72, z - 0.4), (x + 0.8, 0.77, z + 0.4), 0.55, rotation=r_, pivot=piv)
            s.box((x - 0.78, 0, z - 0.38), (x - 0.7, 0.72, z + 0.38), 0.35, rotation=r_, pivot=piv)
            s.box((x + 0.7, 0, z - 0.38), (x + 0.78, 0.72, z + 0.38), 0.35, rotation=r_, pivot=piv)
            if not (ab and k == 1):
                s.box((x - 0.22, 0.77, z + 0.0), (x + 0.22, 1.15, z + 0.35), 0.45, rotation=r_, pivot=piv)
                s.box((x - 0.18, 0.81, z - 0.01), (x + 0.18, 1.11, z + 0.0), 0.7 if not ab else 0.15, rotation=r_, pivot=piv)
            for p in range(3 if not ab else 1):
                paper = np.array([[-0.1, 0.775, -0.14], [0.1, 0.775, -0.14], [0.1, 0.775, 0.14], [-0.1, 0.775, 0.14]])
                paper = (paper @ rot(rng.uniform(-20, 20)).T + [x - 0.55 + p * 0.16, 0, z - 0.15] - piv) @ r_.T + piv
                s.quad(paper, 0.9)
        for x, z in ((1.3, 3.3), (-1.8, 5.4)):
            if ab and x > 0:
                s.box((x - 0.25, 0.0, z - 0.25), (x + 0.25, 0.45, z + 0.25), 0.3, rotation=rot(0, 90, 20), pivot=(x, 0.25, z))
                continue
            s.box((x - 0.25, 0.4, z - 0.25), (x + 0.25, 0.47, z + 0.25), 0.3)
            s.box((x - 0.25, 0.47, z - 0.3), (x + 0.25, 1.0, z - 0.25), 0.28)
            s.box((x - 0.03, 0.0, z - 0.03), (x + 0.03, 0.4, z + 0.03), 0.2)
        if ab:
            # Papers strewn over the floor, a fallen ceiling panel, rubble.
            for k in range(70):
                px, pz = rng.uniform(-3.5, 3.5), rng.uniform(1.0, 7.5)
                a = rng.uniform(0, 180)
                r_ = rot(a)
                c = np.array([[-0.1, 0.01, -0.14], [0.1, 0.01, -0.14], [0.1, 0.01, 0.14], [-0.1, 0.01, 0.14]]) @ r_.T + [px, 0, pz]
                s.quad(c, rng.uniform(0.6, 0.95), layer=1)
            s.box((-0.5, 0.0, 4.9), (0.5, 0.03, 5.9), 0.55, rotation=rot(20, 0, 35), pivot=(0.0, 0.9, 5.4))
            for k in range(25):
                px, pz = rng.uniform(-1.5, 1.5), rng.uniform(4.5, 6.5)
                sz = rng.uniform(0.03, 0.12)
                s.box((px - sz, 0, pz - sz), (px + sz, sz, pz + sz), rng.uniform(0.3, 0.6), rotation=rot(rng.uniform(0, 90)))

    def moving(self, s, t):
        if self.abandoned:
            return
        x, z, _ = self.desks[0]
        bob = math.sin(2 * math.pi * 4 * t / self.seconds)
        person(s, (x, 0, z - 0.95), 0.0 + 6 * bob, seated=True, lean=8 + 3 * math.sin(2 * math.pi * 3 * t / self.seconds))

    def post(self, x, i):
        if not self.abandoned:
            return x
        # Dust drifting through the light of the window.
        rng = np.random.default_rng(77)
        t = i / self.frames
        cam = self.camera()
        for k in range(60):
            p0 = np.array([rng.uniform(-1.0, 2.0), rng.uniform(0.3, 2.4), rng.uniform(6.5, 7.8)])
            cyc = int(rng.integers(1, 3))
            ph = rng.uniform(0, 2 * math.pi)
            p = p0 + [0.15 * math.sin(2 * math.pi * cyc * t + ph), 0.25 * math.sin(2 * math.pi * t + ph * 0.5), 0]
            u, v = cam.project(p)[0] / SS
            if 0 <= u < W - 1 and 0 <= v < H - 1:
                x[int(v), int(u)] = min(1.0, x[int(v), int(u)] + 0.35)
        return x

    def sound(self):
        n = synth.samples(self.seconds)
        x = room_tone(self.seconds, 201, -44.0, hum=0.5, vent=0.6)
        # Fluorescent buzz and a typewriter's keys under the operator's hands.
        t = np.arange(n) / synth.SR
        x += 10 ** (-60 / 20) * np.sin(2 * np.pi * 100 * t) * (1 + 0.5 * np.sin(2 * np.pi * 300 * t))
        rng = np.random.default_rng(202)
        keys = []
        at = 0.3
        while at < self.seconds - 0.3:
            keys.append((at, synth.filt(synth.noise(synth.samples(0.03), int(at * 1000)), "band", 2500.0, 1.5)
                         * synth.exp_decay(synth.samples(0.03), 0.004) * 0.01))
            at += rng.uniform(0.12, 0.3) + (rng.uniform(0.6, 1.4) if rng.uniform() < 0.1 else 0)
        x += place_events(n, keys, self.seconds)
        return mono_loop(x)


class OfficeAbandoned(Office):
    look = Look(seed=3, grain=0.07, flicker=0.04, glitch_rate=0.04, gamma=1.25)
    abandoned = True

    def sound(self):
        n = synth.samples(self.seconds)
        t = np.arange(n) / synth.SR
        # Wind through the broken window, breathing in slow gusts; water dripping.
        wind = synth.shaped_noise(n, 301, 150.0, 2500.0, tilt=1.0)
        gust = 0.6 + 0.4 * np.sin(2 * np.pi * 2 * t / self.seconds) * np.sin(2 * np.pi * 3 * t / self.seconds + 1)
        x = wind * gust * 10 ** (-42 / 20)
        drip = lambda k: synth.sine(1400.0 - 300 * synth.exp_decay(synth.samples(0.06), 0.01), synth.samples(0.06)) \
            * synth.exp_decay(synth.samples(0.06), 0.01) * 0.01
        x += place_events(n, [(at, drip(0)) for at in np.arange(0.9, self.seconds, 2.0)], self.seconds)
        creak = synth.filt(synth.saw(60 + 20 * np.sin(np.linspace(0, 3, synth.samples(0.7))), synth.samples(0.7)), "band", 700.0, 4.0)
        creak *= synth.adsr(synth.samples(0.7), 0.2, 0.2, 0.6, 0.2) * 0.004
        x += place_events(n, [(6.3, creak)], self.seconds)
        return mono_loop(x)


# ------------------------------------------------------------------ camera 3: the corridor

class Corridor(Feed):
    label, place = "CAM 03", "CORIDOR D - NIVEL +10"
    look = Look(seed=4)
    crf = 27
    closed = False
    walk = [(1.5, (0.3, 2.2), (0.3, 2.2)), (9.5, (0.3, 2.2), (-0.4, 17.5)), (5.0, (-1.9, 17.5), (-1.9, 17.5))]

    def camera(self):
        return Camera((1.1, 2.55, 0.0), -4.0, 11.0, W * SS, H * SS, fov=fov_4x3(72))

    def lights(self):
        l = Lights(ambient=0.18 if not self.closed else 0.1, dir_power=0.05)
        if self.closed:
            l.point((0.0, 2.5, 4.2), 0.9, 2.5)
            return l
        for z in range(2, 30, 4):
            l.point((0.0, 2.6, z), 0.28, 2.6)
        return l

    def build(self, s):
        closed = self.closed
        s.tiled((-1.6, 0, -1), (3.2, 0, 0), (0, 0, 32), 4, 40, 0.45, jitter=0.08, seed=31, grout=0.75)
        s.tiled((-1.6, 0, -1), (0, 0, 32), (0, 1.2, 0), 32, 1, 0.35, jitter=0.04, seed=32)
        s.tiled((-1.6, 1.2, -1), (0, 0, 32), (0, 1.6, 0), 32, 1, 0.6, jitter=0.03, seed=33)
        s.tiled((1.6, 0, -1), (0, 0, 32), (0, 1.2, 0), 32, 1, 0.35, jitter=0.04, seed=34)
        s.tiled((1.6, 1.2, -1), (0, 0, 32), (0, 1.6, 0), 32, 1, 0.6, jitter=0.03, seed=35)
        s.tiled((-1.6, 2.8, -1), (3.2, 0, 0), (0, 0, 32), 3, 32, 0.5, jitter=0.05, seed=36, grout=0.8)
        s.quad([(-1.6, 0, 31), (1.6, 0, 31), (1.6, 2.8, 31), (-1.6, 2.8, 31)], 0.3, layer=0)
        # The far door with its lit window.
        s.quad([(-0.6, 0, 30.98), (0.6, 0, 30.98), (0.6, 2.1, 30.98), (-0.6, 2.1, 30.98)], 0.4, layer=1)
        s.quad([(-0.3, 1.3, 30.97), (0.3, 1.3, 30.97), (0.3, 1.8, 30.97), (-0.3, 1.8, 30.97)], 0.95, layer=2, emissive=True)
        # Doors along both walls, pipes under the ceiling, lamps.
        for k, z in enumerate(range(3, 30, 5)):
            for side in (-1.6, 1.6):
                x = side + (0.01 if side < 0 else -0.01)
                s.quad([(x, 0, z), (x, 0, z + 1.0), (x, 2.1, z + 1.0), (x, 2.1, z)], 0.28, layer=1)
                s.quad([(x, 1.9, z + 0.35), (x, 1.9, z + 0.65), (x, 2.05, z + 0.65), (x, 2.05, z + 0.35)], 0.85, layer=2)
        for y, dx, a in ((2.55, 1.45, 0.65), (2.35, 1.45, 0.5)):
            s.box((dx - 0.08, y - 0.08, -1), (dx + 0.02, y + 0.02, 31), a, layer=1)
        if not closed:
            for z in range(2, 30, 4):
                s.quad([(-0.5, 2.79, z - 0.12), (0.5, 2.79, z - 0.12), (0.5, 2.79, z + 0.12), (-0.5, 2.79, z + 0.12)], 0.97, layer=1, emissive=True)
        else:
            # The corridor is shut: a steel roller door with a painted sign.
            s.tiled((-1.6, 0, 6.0), (3.2, 0, 0), (0, 2.8, 0), 1, 28, 0.55, jitter=0.15, seed=37, grout=0.6)
            s.quad([(-0.15, 2.5, 4.0), (0.15, 2.5, 4.0), (0.15, 2.6, 4.0), (-0.15, 2.6, 4.0)], 0.9, layer=1, emissive=True)
            s.box((-1.4, 0.0, 5.3), (1.4, 0.9, 5.6), 0.35)  # a barrier in front of it

    def moving(self, s, t):
        if self.closed:
            return
        pos, heading, dist, walking = walk_path(t, self.seconds, self.walk)
        if t < 1.5 or t >= 11.0:
            return  # out of sight: behind the camera, then gone through the door
        person(s, (pos[0], 0, pos[1]), heading if heading is not None else 0.0,
               phase=leg_phase(dist, self.walk[1:2]) if walking else None, albedo=0.2)

    def sound(self):
        n = synth.samples(self.seconds)
        x = room_tone(self.seconds, 301, -43.0, hum=0.15, vent=1.0, low=40.0, high=3000.0, tilt=1.1)
        steps = []
        for k, at in enumerate(np.arange(1.6, 11.0, 0.58)):
            fade = 1.0 - (at - 1.6) / 10.0
            steps.append((at, footstep(400 + k, 0.02 * fade)))
        door = synth.filt(synth.noise(synth.samples(0.3), 9), "low", 400.0) * synth.exp_decay(synth.samples(0.3), 0.05) * 0.01
        x += place_events(n, steps + [(11.05, door)], self.seconds)
        return mono_loop(x)


class CorridorClosed(Corridor):
    look = Look(seed=5, grain=0.08, flicker=0.06, glitch_rate=0.15, gamma=1.2, hum_bar=0.25)
    seconds = 12.0
    closed = True

    def __init__(self):
        super().__init__()
        big = ImageFont.truetype(FONT, 34)
        small = ImageFont.truetype(FONT, 16)
        self.no_signal = self.osd.extra([((W // 2 - 105, H // 2 - 28), "FARA SEMNAL", big),
                                         ((W // 2 - 75, H // 2 + 14), "CAMERA INCHISA", small)])
        sign = Image.new("L", (W * SS, H * SS), 0)
        cam = self.camera()
        (u0, v0), = cam.project((-0.9, 1.9, 5.99))
        (u1, v1), = cam.project((0.9, 1.25, 5.99))
        d = ImageDraw.Draw(sign)
        d.rectangle([u0, v0, u1, v1], fill=200)
        font = ImageFont.truetype(FONT, int((v1 - v0) * 0.7))
        d.text(((u0 + u1) / 2, (v0 + v1) / 2), "INCHIS", font=font, fill=40, anchor="mm")
        self.sign = np.asarray(sign.resize((W, H), Image.BOX), dtype=float) / 255.0
        self.sign_mask = gaussian_filter((self.sign > 0.02).astype(float), 0.5)

    def snowing(self, i):
        """The picture drops out for stretches of snow, each second blinking
        the warning on and off."""
        t = i / FPS
        return (2.0 <= t < 5.0) or (8.0 <= t < 10.5)

    def post(self, x, i):
        x = x * (1 - self.sign_mask) + self.sign * 0.8 * self.sign_mask
        return x

    def overlay(self, x, i):
        rng = np.random.default_rng(5000 + i)
        if self.snowing(i):
            snow = rng.uniform(0.0, 1.0, (H // 2, W // 2))
            snow = np.repeat(np.repeat(snow, 2, axis=0), 2, axis=1)
            x = 0.15 * x + 0.6 * snow
            if (i // 12) % 2 == 0:
                x = Osd.put(x, self.no_signal)
        return x

    def sound(self):
        n = synth.samples(self.seconds)
        x = room_tone(self.seconds, 401, -48.0, hum=0.6, vent=0.5)
        hiss = synth.shaped_noise(n, 402, 500.0, 12000.0, tilt=0.0) * 10 ** (-38 / 20)
        on = np.zeros(n)
        for a, b in ((2.0, 5.0), (8.0, 10.5)):
            on[synth.samples(a):synth.samples(b)] = 1.0
        on = synth.one_pole_low(on, 40.0)
        return mono_loop(x + hiss * on)


# ------------------------------------------------------------------ camera 4: the reactor hall

class ReactorHall(Feed):
    label, place = "CAM 04", "SALA REACTORULUI - BLOC 4"
    look = Look(seed=6)
    crf = 28
    boom = False
    walk = [(3.0, (-13.0, 33.0), (-13.0, 33.0)), (4.0, (-13.0, 33.0), (-9.0, 33.0)), (2.0, (-9.0, 33.0), (-9.0, 33.0)),
            (4.0, (-9.0, 33.0), (-13.0, 33.0)), (3.0, (-13.0, 33.0), (-13.0, 33.0))]

    def camera(self):
        return Camera((13.0, 17.0, 0.5), -33.0, 30.0, W * SS, H * SS, fov=fov_4x3(76))

    def lights(self):
        if self.boom:
            l = Lights(ambient=0.06, dir_power=0.0)
            l.point((0, 3.0, 20.0), 2.2, 9.0)
            return l
        l = Lights(ambient=0.25, dir_power=0.2)
        for x in (-10, 0, 10):
            for z in (8, 20, 32):
                l.point((x, 17.0, z), 0.35, 12.0)
        return l

    def build(self, s):
        boom = self.boom
        rng = np.random.default_rng(60)
        s.tiled((-15, 0, -2), (30, 0, 0), (0, 0, 42), 15, 21, 0.4, jitter=0.1, seed=61, grout=0.85)
        # After the blast the upper walls are gone: each column of wall
        # panels ends at a ragged height.
        broken = (lambda i, j: j > 1 + (i * 7919 + 13) % 4) if boom else None
        s.tiled((-15, 0, 40), (30, 0, 0), (0, 20, 0), 10, 10, 0.42, jitter=0.05, seed=62, skip=broken)
        s.tiled((-15, 0, -2), (0, 0, 42), (0, 20, 0), 14, 10, 0.45, jitter=0.05, seed=63, skip=broken)
        s.tiled((15, 0, -2), (0, 0, 42), (0, 20, 0), 14, 10, 0.45, jitter=0.05, seed=64, skip=broken)
        if not boom:
            s.tiled((-15, 20, -2), (30, 0, 0), (0, 0, 42), 10, 14, 0.35, jitter=0.05, seed=65)
            # High windows along the far wall.
            for k in range(8):
                x0 = -13.5 + k * 3.5
                s.quad([(x0, 15.0, 39.95), (x0 + 2.6, 15.0, 39.95), (x0 + 2.6, 18.5, 39.95), (x0, 18.5, 39.95)], 0.9, layer=1, emissive=True)
        # Pilasters.
        for k, z in enumerate(range(4, 40, 6)):
            s.box((-15, 0, z), (-14.3, 20 if not boom else 4 + k % 3 * 2.5, z + 0.8), 0.5, layer=1)
        for k, x in enumerate(range(-12, 15, 6)):
            s.box((x, 0, 39.3), (x + 0.8, 20 if not boom else 4 + k % 4 * 2.0, 40), 0.5, layer=1)
        # The reactor lid: a disc of channel caps set in the floor.
        cx, cz, radius, pitch = 0.0, 20.0, 7.0, 0.3
        s.quad([(-8.5, 0.01, 11.5), (8.5, 0.01, 11.5), (8.5, 0.01, 28.5), (-8.5, 0.01, 28.5)], 0.3, layer=1)
        self.caps = []
        n = int(radius / pitch)
        for i in range(-n, n + 1):
            for j in range(-n, n + 1):
                x, z = cx + i * pitch, cz + j * pitch
                if (i * i + j * j) * pitch * pitch > radius * radius:
                    continue
                a = rng.uniform(0.55, 0.85) if rng.uniform() < 0.85 else rng.uniform(0.25, 0.4)
                h = 0.12
                if boom:
                    d = math.hypot(x - cx, z - cz)
                    if d < 3.0 or rng.uniform() < 0.35:
                        continue  # blown out
                    if rng.uniform() < 0.5:
                        tilt = rot(rng.uniform(0, 360), rng.uniform(-40, 40), rng.uniform(-40, 40))
                        s.box((x - 0.12, 0.0, z - 0.12), (x + 0.12, h + rng.uniform(0, 0.5), z + 0.12), a * 0.7, layer=1, rotation=tilt)
                        continue
                s.box((x - 0.12, 0.0, z - 0.12), (x + 0.12, h, z + 0.12), a, layer=1)
        # Railings around the lid, the crane bridge and refuelling machine.
        for x0, z0, x1, z1 in ((-9, 11, 9, 11), (-9, 29, 9, 29), (-9, 11, -9, 29), (9, 11, 9, 29)):
            s.box((min(x0, x1) - 0.05, 0.9, min(z0, z1) - 0.05), (max(x0, x1) + 0.05, 1.0, max(z0, z1) + 0.05), 0.7, layer=1)
            for k in np.linspace(0, 1, 10):
                px, pz = x0 + (x1 - x0) * k, z0 + (z1 - z0) * k
                s.box((px - 0.04, 0, pz - 0.04), (px + 0.04, 0.95, pz + 0.04), 0.6, layer=1)
        if not boom:
            s.box((-15, 11.0, 24.5), (15, 12.5, 27.0), 0.55)
            s.box((-6.0, 6.0, 24.0), (-2.0, 11.0, 27.5), 0.6)
            s.box((-5.0, 3.5, 25.0), (-3.0, 6.0, 26.5), 0.45)
        else:
            # The bridge crashed down on one side; rubble everywhere.
            s.box((-15, 11.0, 24.5), (15, 12.5, 27.0), 0.3, rotation=rot(8, 0, 22), pivot=(15, 11.7, 25.7))
            s.box((-7.0, 0.0, 30.0), (-3.0, 5.0, 33.5), 0.3, rotation=rot(30, 0, 70), pivot=(-5, 0, 31))
            for k in range(120):
                px, pz = rng.uniform(-13, 13), rng.uniform(5, 38)
                if math.hypot(px - cx, pz - cz) < 3.0:
                    continue
                sz = rng.uniform(0.2, 0.9)
                s.box((px - sz, 0, pz - sz * 0.7), (px + sz, sz * rng.uniform(0.3, 1.0), pz + sz * 0.7),
                      rng.uniform(0.2, 0.5), rotation=rot(rng.uniform(0, 90), rng.uniform(-20, 20)))
        # A small door at the far left end.
        s.quad([(-14.99, 0, 32.0), (-14.99, 0, 34.0), (-14.99, 2.5, 34.0), (-14.99, 2.5, 32.0)], 0.25, layer=1)

    def moving(self, s, t):
        if self.boom:
            return
        # A figure that should not be there crosses the far end of the hall.
        if t < 3.0 or t >= 13.0:
            return
        pos, heading, dist, walking = walk_path(t, self.seconds, self.walk)
        person(s, (pos[0], 0, pos[1]), heading if heading is not None else 90.0,
               phase=leg_phase(dist, self.walk) if walking else None, albedo=0.08, head_albedo=0.12)

    def sound(self):
        n = synth.samples(self.seconds)
        t = np.arange(n) / synth.SR
        x = room_tone(self.seconds, 501, -38.0, hum=0.2, vent=1.0, low=25.0, high=1500.0, tilt=1.3)
        # The main circulation pumps far below: a low drone with a slow beat.
        x += 10 ** (-44 / 20) * (np.sin(2 * np.pi * 25 * t) + 0.5 * np.sin(2 * np.pi * 25.25 * t))
        return mono_loop(x)


class ReactorHallBoom(ReactorHall):
    look = Look(seed=7, grain=0.06, flicker=0.05, glitch_rate=0.12, gamma=1.15, hum_bar=0.12, shake=1.5, bloom=0.6)
    seconds = 20.0
    crf = 29
    boom = True

    def __init__(self):
        super().__init__()
        cam = self.camera()
        (self.fire_u, self.fire_v), = cam.project((0.0, 0.5, 20.0)) / SS
        rng = np.random.default_rng(70)
        # A tileable smoke texture: smoothed noise on a torus.
        self.smoke = self._tileable_smoke(rng)
        y, xg = np.mgrid[0:H, 0:W]
        du, dv = (xg - self.fire_u) / 120.0, (y - self.fire_v) / 70.0
        self.glow = np.exp(-(du ** 2 + dv ** 2))
        # The plume widens as it rises over the hole in the roof.
        width = 60.0 + np.clip(self.fire_v - y, 0, None) * 1.1
        self.plume = np.exp(-((xg - self.fire_u + (self.fire_v - y) * 0.25) / width) ** 2) * (y < self.fire_v + 10)
        self.embers = [(rng.uniform(-60, 60), rng.uniform(0, 1), int(rng.integers(1, 4)), rng.uniform(0, 2 * math.pi))
                       for _ in range(90)]

    def _tileable_smoke(self, rng):
        size = (H, W)
        field = np.zeros(size)
        for scale, amp in ((40.0, 1.0), (16.0, 0.5), (6.0, 0.25)):
            field += amp * gaussian_filter(rng.standard_normal(size), scale, mode="wrap")
        field = (field - field.min()) / (field.max() - field.min())
        return field

    def flicker(self, i):
        t = i / self.frames
        return 0.75 + 0.15 * math.sin(2 * math.pi * 37 * t) + 0.08 * math.sin(2 * math.pi * 83 * t + 1) \
            + 0.06 * np.random.default_rng(9000 + i).uniform(-1, 1)

    def post(self, x, i):
        t = i / self.frames
        f = self.flicker(i)
        # The missing roof: night sky where the upper hall used to be.
        x = x * (0.35 + 0.65 * f)
        x = x + 0.5 * f * self.glow
        # Smoke rolls up; the texture moves a whole height per loop.
        shift = int(round(t * H * 2)) % H
        smoke = np.roll(self.smoke, -shift, axis=0)
        smoke = np.roll(smoke, int(round(10 * math.sin(2 * math.pi * t))), axis=1)
        density = np.clip((smoke - 0.3) * 2.2, 0, 1) * self.plume
        lit = 0.25 + 0.55 * f * np.clip(1.0 - (self.fire_v - np.arange(H)[:, None]) / 300.0, 0.2, 1.0)
        x = x * (1 - 0.85 * density) + lit * 0.85 * density
        # Tongues of flame licking up from the hole.
        rng = np.random.default_rng(8000 + i)
        rows, cols = np.arange(H)[:, None], np.arange(W)[None, :]
        for k in range(9):
            fx = self.fire_u + (k - 4) * 22 + rng.uniform(-6, 6)
            fh = rng.uniform(25, 70) * (1.2 - abs(k - 4) / 6)
            blob = np.exp(-((cols - fx) / 9.0) ** 2 - ((rows - (self.fire_v - fh / 2)) / (fh / 2)) ** 2)
            x = np.maximum(x, blob * rng.uniform(0.8, 1.0))
        # Embers riding the heat.
        for dx, y0, cycles, ph in self.embers:
            v = self.fire_v - ((y0 + cycles * t) % 1.0) * (self.fire_v + 20)
            u = self.fire_u + dx + 15 * math.sin(2 * math.pi * 3 * t + ph) + (self.fire_v - v) * 0.25
            if 0 <= u < W - 1 and 0 <= v < H - 1:
                x[int(v), int(u)] = 1.0
                x[int(v) + 1, int(u)] = max(x[int(v) + 1, int(u)], 0.7)
        return x

    def sound(self):
        n = synth.samples(self.seconds)
        t = np.arange(n) / synth.SR
        # The fire's roar, breathing; crackles; a muffled alarm far away.
        roar = synth.shaped_noise(n, 701, 30.0, 3000.0, tilt=1.2)
        roar *= 0.7 + 0.3 * np.sin(2 * np.pi * 3 * t / self.seconds) * np.sin(2 * np.pi * 7 * t / self.seconds)
        x = roar * 10 ** (-32 / 20)
        rng = np.random.default_rng(702)
        crackles = [(rng.uniform(0, self.seconds),
                     synth.filt(synth.noise(synth.samples(0.01), int(k)), "high", 1500.0)
                     * synth.exp_decay(synth.samples(0.01), 0.002) * rng.uniform(0.005, 0.03)) for k in range(160)]
        x += place_events(n, crackles, self.seconds)
        alarm = synth.sine(np.where((t % 1.0) < 0.5, 660.0, 880.0), n)
        alarm = synth.filt(alarm, "low", 900.0) * 10 ** (-46 / 20)
        x += alarm
        falls = [(at, synth.filt(synth.noise(synth.samples(0.6), int(at)), "low", 500.0)
                  * synth.exp_decay(synth.samples(0.6), 0.15) * 0.05) for at in (3.2, 11.7, 16.4)]
        x += place_events(n, falls, self.seconds)
        return mono_loop(x)


FEEDS = {
    "cam_1": ControlRoom,
    "cam_2": Office,
    "cam_2_abandoned": OfficeAbandoned,
    "cam_3": Corridor,
    "cam_3_closed": CorridorClosed,
    "cam_4": ReactorHall,
    "cam_4_boom": ReactorHallBoom,
}


def preview(out_dir, only):
    """Writes three frames of each feed as PNG, without encoding."""
    os.makedirs(out_dir, exist_ok=True)
    for name, cls in FEEDS.items():
        if only and name not in only:
            continue
        feed = cls()
        picks = {0, feed.frames // 3, 2 * feed.frames // 3}
        for i, frame in enumerate(feed.frames_iter()):
            if i in picks:
                Image.fromarray(frame).save(os.path.join(out_dir, f"{name}_{i:03d}.png"))
            if i >= max(picks):
                break


def main(out_dir, only=None):
    for name, cls in FEEDS.items():
        if only and name not in only:
            continue
        path = os.path.join(out_dir, "Video", "cameras", name + ".mp4")
        encode(cls(), path)
        print(f"{name}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    args = sys.argv[1:]
    if args[:1] == ["--preview"]:
        preview(args[1], set(args[2:]) or None)
    else:
        out = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "Assets")
        main(out, set(args[1:]) or None)
