#!/usr/bin/python3
"""Makes the terminal's effects and key clicks (Assets/Audio/*.mp3 and
Assets/Audio/keyboard/key1..8.mp3) by synthesis. Deterministic: the same
script gives the same files."""

import os
import sys

import numpy as np

from synth import (SR, Track, adsr, convolve_linear, encode_mp3, exp_decay,
                   fade, filt, fm, midi_hz, noise, normalize,
                   pulse, room_ir, samples, shaped_noise, sine,
                   soft_clip, triangle, trim_silence)

HUM_LOOP = 8.0          # seconds; every tone of the bed fits it a whole number of times
FAN_BLADE_HZ = 280.0    # 2400 rpm, 7 blades
BITRATE = "96k"


def stereo(x):
    return np.stack([x, x], axis=1)


# ------------------------------------------------------------------ the hum

def hum_bed(n=None, seed=11):
    """The computer's fan and mains hum, periodic in HUM_LOOP seconds."""
    n = n or samples(HUM_LOOP)
    t = np.arange(n) / SR
    fan = shaped_noise(n, seed, 60.0, 7000.0, tilt=0.9) * 0.030
    fan += shaped_noise(n, seed + 1, 180.0, 400.0) * 0.006
    # Blade tone, breathing slowly (two swells per loop).
    blade = np.sin(2 * np.pi * FAN_BLADE_HZ * t) * (0.005 + 0.002 * np.sin(2 * np.pi * 2 * t / HUM_LOOP))
    blade += np.sin(2 * np.pi * 2 * FAN_BLADE_HZ * t) * 0.0015
    mains = sum(a * np.sin(2 * np.pi * f * t + ph) for f, a, ph in
                ((50.0, 0.010, 0.0), (100.0, 0.012, 0.7), (150.0, 0.004, 1.9),
                 (200.0, 0.002, 0.3), (300.0, 0.0012, 2.2)))
    spindle = np.sin(2 * np.pi * 60.0 * t) * 0.003 + np.sin(2 * np.pi * 600.0 * t) * 0.0006
    left = fan + blade + mains + spindle
    right = shaped_noise(n, seed + 7, 60.0, 7000.0, tilt=0.9) * 0.030 + blade + mains + spindle
    return np.stack([left, right], axis=1)


def pc_noise():
    return hum_bed()


def click(n_ms, seed, band=(1500.0, 7000.0), decay=0.002):
    n = samples(n_ms / 1000.0)
    x = noise(n, seed) * exp_decay(n, decay)
    return filt(filt(x, "high", band[0]), "low", band[1])


def thump(freq, seconds, decay, seed, drop=0.0):
    n = samples(seconds)
    f = freq * (1.0 + drop * exp_decay(n, 0.02))
    return sine(f, n) * exp_decay(n, decay) + 0.3 * filt(noise(n, seed), "low", freq * 4) * exp_decay(n, decay / 3)


def pc_startup():
    """Power switch, fan and disk spin-up, the self-test beep, head seeks, and
    at the end the very bed that pc_noise loops, so the hum carries on."""
    total = samples(5.5)
    out = Track(total, circular=False)
    # Mechanical mains switch and the power supply's relay.
    out.add(0, thump(90.0, 0.25, 0.05, 1, drop=0.6) * 0.35 + np.pad(click(30, 2), (0, samples(0.22))) * 0.25)
    out.add(samples(0.09), click(25, 3, (800.0, 5000.0), 0.004) * 0.22)

    # Fan spinning up: the blade tone climbs as the noise opens up.
    n = total - samples(0.05)
    t = np.arange(n) / SR
    spin = 1.0 - np.exp(-t / 0.55)
    fan = shaped_noise(n, 21, 60.0, 7000.0, tilt=0.9) * 0.030
    fan = filt(fan, "low", 300.0 + 6700.0 * spin) * spin
    blade = sine(FAN_BLADE_HZ * spin, n) * 0.005 * spin
    out.add(samples(0.05), stereo(fan + blade))

    # Hard disk motor: a whine rising towards 3600 rpm.
    n = samples(3.0)
    t = np.arange(n) / SR
    rpm = 1.0 - np.exp(-t / 0.9)
    whine = (sine(600.0 * rpm + 1.0, n) * 0.006 + sine(1200.0 * rpm + 1.0, n) * 0.002) * np.minimum(t / 0.2, 1.0)
    out.add(samples(0.4), stereo(whine * np.concatenate([np.ones(n - samples(0.6)), np.linspace(1, 0, samples(0.6))])))

    # Self-test beep.
    n = samples(0.16)
    beep = pulse(1000.0, n, 0.5) * adsr(n, 0.003, 0.0, 1.0, 0.01) * 0.10
    out.add(samples(1.35), stereo(filt(beep, "low", 5000.0)))

    # Head seeks: short buzzes of the actuator and clicks as it settles.
    r = np.random.default_rng(5)
    at = 2.0
    while at < 4.4:
        steps = r.integers(2, 9)
        n = samples(0.006 * steps)
        buzz = pulse(r.uniform(160.0, 260.0), n, 0.3) * adsr(n, 0.001, 0.0, 1.0, 0.003)
        buzz = filt(buzz, "band", 900.0, 1.2) * 0.05
        out.add(samples(at), stereo(buzz), gain=1.0)
        out.add(samples(at) + n, stereo(click(8, int(at * 100), (1200.0, 6000.0), 0.0012) * 0.05))
        at += r.uniform(0.05, 0.28)

    # The hum bed takes over; its last sample is the one before pc_noise's first.
    bed_len = samples(2.0)
    bed = np.roll(hum_bed(), bed_len, axis=0)[:bed_len]
    x = out.buf
    x[-bed_len:] *= np.linspace(1.0, 0.0, bed_len)[:, None] ** 2
    x[-bed_len:] += bed * np.linspace(0.0, 1.0, bed_len)[:, None] ** 0.5
    return x


# ------------------------------------------------------------------ terminal cues

def beep():
    n = samples(0.2)
    x = pulse(880.0, n, 0.5) * adsr(n, 0.002, 0.03, 0.8, 0.02)
    return stereo(normalize(filt(x, "low", 4500.0), -8.0))


def saved():
    """A soft two-note bell: the file is safe."""
    total = samples(0.9)
    out = Track(total, circular=False)
    for at, note in ((0.0, 84), (0.07, 91)):
        n = total - samples(at)
        env = exp_decay(n, 0.22) * adsr(n, 0.002, 0.0, 1.0, 0.05)
        bell = fm(midi_hz(note), n, 3.5, 2.2, exp_decay(n, 0.08)) * env
        out.add(samples(at), bell, pan=-0.2 if at == 0 else 0.2, gain=0.5)
    x = out.buf + 0.25 * convolve_linear(out.buf, room_ir(0.5, 41, 6000.0))[:total]
    return fade(normalize(x, -6.0), fade_out=0.05)


def task_complete():
    """Three rising square-wave notes and a held fourth: the objective changed."""
    total = samples(0.95)
    out = Track(total, circular=False)
    for i, note in enumerate((72, 76, 79, 84)):
        length = 0.5 if i == 3 else 0.1
        n = samples(length)
        vib = 1.0 + 0.004 * np.sin(2 * np.pi * 6.0 * np.arange(n) / SR) * (i == 3)
        tone = pulse(midi_hz(note) * vib, n, 0.25) * adsr(n, 0.003, 0.05, 0.7, 0.08 if i == 3 else 0.02)
        tone += 0.4 * triangle(midi_hz(note - 12), n) * adsr(n, 0.003, 0.05, 0.7, 0.08 if i == 3 else 0.02)
        out.add(samples(0.09 * i), filt(tone, "low", 5000.0), gain=0.4)
    x = out.buf + 0.2 * convolve_linear(out.buf, room_ir(0.4, 43, 5000.0))[:total]
    return fade(normalize(x, -5.0), fade_out=0.05)


# ------------------------------------------------------------------ machinery

def machine(rise, seconds, seed):
    """A big motor and turbine changing speed; `rise` True spins up."""
    n = samples(seconds)
    t = np.arange(n) / SR
    if rise:
        speed = 1.0 - np.exp(-t / (seconds * 0.45))
        level = np.minimum(t / 0.25, 1.0)
    else:
        speed = np.exp(-t / (seconds * 0.35))
        level = np.exp(-t / (seconds * 0.5))
    rumble = filt(shaped_noise(n, seed, 20.0, 2000.0, tilt=1.4), "low", 80.0 + 320.0 * speed) * 0.5
    rotor = sum(a * sine(f * (0.15 + 0.85 * speed), n) for f, a in ((38.0, 0.35), (76.0, 0.25), (114.0, 0.1)))
    whine = sine(420.0 * (0.1 + 0.9 * speed), n) * 0.05 + sine(1260.0 * (0.1 + 0.9 * speed), n) * 0.02
    whine = whine * speed
    body = (rumble + rotor + whine) * level
    air = filt(shaped_noise(n, seed + 1, 300.0, 9000.0, tilt=0.6), "low", 1500.0 + 5000.0 * speed) * 0.08 * speed * level
    left, right = body + air, body + filt(shaped_noise(n, seed + 2, 300.0, 9000.0, tilt=0.6), "low", 1500.0 + 5000.0 * speed) * 0.08 * speed * level
    x = np.stack([left, right], axis=1)
    # The breaker that switches the drive.
    clack = thump(70.0, 0.3, 0.06, seed + 3, drop=0.8) * 0.8 + np.pad(click(20, seed + 4, (600.0, 5000.0), 0.003), (0, samples(0.28))) * 0.6
    x[:len(clack)] += stereo(clack)
    x += 0.3 * convolve_linear(x, room_ir(1.2, seed + 5, 3000.0, predelay=0.02))[:n]
    return fade(normalize(soft_clip(x, 1.2), -3.0), fade_out=0.6 if rise else 0.3)


def reactor_on():
    return machine(True, 3.2, 51)


def reactor_off():
    return machine(False, 3.6, 61)


def reactor_boom():
    """A deep explosion: the blast, the pressure wave, the rumble and debris."""
    total = samples(6.0)
    t = np.arange(total) / SR
    blast = filt(noise(total, 71), "low", 9000.0) * exp_decay(total, 0.08)
    sub = sine(28.0 + 40.0 * exp_decay(total, 0.15), total) * exp_decay(total, 0.9) * np.minimum(t / 0.004, 1.0)
    rumble = filt(shaped_noise(total, 72, 15.0, 900.0, tilt=1.3), "low", 60.0 + 600.0 * exp_decay(total, 0.6))
    rumble *= np.minimum(t / 0.02, 1.0) * exp_decay(total, 1.6) * 0.9
    body = blast * 0.9 + sub * 1.2 + rumble
    x = np.stack([body, body], axis=1)
    # Debris: scattered cracks and thuds, thinning out.
    r = np.random.default_rng(73)
    for _ in range(90):
        at = 0.1 + r.exponential(0.9)
        if at > 5.0:
            continue
        piece = click(r.uniform(8, 40), int(r.integers(1 << 30)), (r.uniform(300.0, 1500.0), r.uniform(3000.0, 9000.0)), r.uniform(0.002, 0.015))
        gain = r.uniform(0.05, 0.25) * np.exp(-at / 1.5)
        side = r.uniform(-0.8, 0.8)
        seg = samples(at)
        end = min(total, seg + len(piece))
        x[seg:end, 0] += piece[:end - seg] * gain * (1 - side) / 2 * 2
        x[seg:end, 1] += piece[:end - seg] * gain * (1 + side) / 2 * 2
    x = soft_clip(x * 1.4, 1.6)
    x = x + 0.5 * convolve_linear(x, room_ir(3.0, 74, 1800.0, predelay=0.03))[:total]
    return fade(normalize(x, -1.0), fade_out=1.0)


# ------------------------------------------------------------------ keys

def key_click(k):
    """One mechanical keystroke: the spring buckling, the keycap bottoming out
    on the plate, the plate ringing briefly. Each key differs in timing, pitch
    and weight, as keys of a worn keyboard do."""
    r = np.random.default_rng(100 + k)
    total = samples(0.11)
    out = np.zeros(total)
    snap = click(6, 200 + k, (r.uniform(2500.0, 4000.0), 11000.0), r.uniform(0.0006, 0.001))
    out[:len(snap)] += snap * r.uniform(0.5, 0.8)
    bottom_at = samples(r.uniform(0.012, 0.022))
    n = total - bottom_at
    body_hz = r.uniform(180.0, 420.0)
    body = sine(body_hz, n) * exp_decay(n, r.uniform(0.006, 0.012))
    body += filt(noise(n, 300 + k), "band", r.uniform(900.0, 2200.0), 1.5) * exp_decay(n, 0.004) * 1.2
    ring = sine(r.uniform(3000.0, 5200.0), n) * exp_decay(n, r.uniform(0.01, 0.025)) * 0.08
    out[bottom_at:] += (body + ring) * r.uniform(0.7, 1.0)
    # The key coming back up, quieter.
    up_at = samples(r.uniform(0.06, 0.08))
    up = click(5, 400 + k, (1500.0, 8000.0), 0.0008) * 0.25
    out[up_at:up_at + len(up)] += up[:total - up_at]
    x = stereo(out)
    x = x + 0.15 * convolve_linear(x, room_ir(0.15, 500 + k, 6000.0, predelay=0.003))[:total]
    return fade(trim_silence(normalize(x, -6.0 - r.uniform(0.0, 2.0))), fade_out=0.01)


EFFECTS = {
    "beep": beep,
    "pc_noise": pc_noise,
    "pc_startup": pc_startup,
    "reactor-off": reactor_off,
    "reactor-on": reactor_on,
    "reactor_boom": reactor_boom,
    "saved": saved,
    "task_complete": task_complete,
}


def main(out_dir):
    audio = os.path.join(out_dir, "Audio")
    for name, make in EFFECTS.items():
        x = make()
        if name != "pc_noise":  # a loop keeps its length; the others lose dead air
            x = trim_silence(x)
        encode_mp3(x, os.path.join(audio, name + ".mp3"), BITRATE)
        print(f"{name}: {len(x)} samples")
    for k in range(1, 9):
        encode_mp3(key_click(k), os.path.join(audio, "keyboard", f"key{k}.mp3"), BITRATE)
    print("key1..key8 done")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Assets"))
