#!/usr/bin/python3
"""Makes the four music tracks (Assets/Audio/music/*.mp3): analogue-style pads,
basses and arpeggios, FM bells and brass, drum machine with gated reverb.

Tempos are chosen so a beat is a whole number of samples; the looping tracks
are mixed on circular buffers (see synth.Track) and their reverbs and echoes
are circular convolutions, so each loop's end runs into its start exactly.
"""

import os
import sys

import numpy as np

from synth import (SR, Track, adsr, chorus, convolve_circular, convolve_linear,
                   echo_ir, encode_mp3, exp_decay, fade, filt, fm, midi_hz, noise,
                   normalize, pulse, room_ir, samples, saw, sine, soft_clip)

BITRATE = "128k"


# ------------------------------------------------------------------ instruments

def detuned_saws(note, n, cents=(-8.0, 0.0, 7.0)):
    return sum(saw(midi_hz(note + c / 100.0), n, start=0.31 * i) for i, c in enumerate(cents)) / len(cents)


def pad(notes, seconds, attack=0.6, release=1.4, bright=1800.0, seed=0):
    """A slow polysynth chord; the filter opens with the swell."""
    n = samples(seconds + release)
    x = sum(detuned_saws(p, n) for p in notes) / np.sqrt(len(notes))
    env = adsr(n, attack, 0.8, 0.75, release, gate=seconds)
    x = filt(x, "low", 250.0 + bright * env, 0.9)
    return x * env


def choir(notes, seconds, attack=1.2, release=1.8):
    """Pulse waves through two vowel formants: a synthetic 'ah'."""
    n = samples(seconds + release)
    x = sum(pulse(midi_hz(p + 0.05 * (i % 2)), n, 0.35 + 0.1 * i % 0.3) for i, p in enumerate(notes))
    x = filt(x, "band", 720.0, 3.0) + 0.7 * filt(x, "band", 1150.0, 4.0) + 0.2 * filt(x, "low", 400.0)
    vib = 1.0 + 0.05 * np.sin(2 * np.pi * 5.0 * np.arange(n) / SR)
    return x * adsr(n, attack, 0.5, 0.85, release, gate=seconds) * vib / np.sqrt(len(notes))


def bass(note, seconds, cutoff=2200.0, decay=0.14, q=2.5):
    n = samples(seconds + 0.06)
    x = 0.6 * saw(midi_hz(note), n) + 0.5 * pulse(midi_hz(note - 12 + 0.04), n, 0.5)
    env = adsr(n, 0.004, 0.25, 0.6, 0.06, gate=seconds)
    x = filt(x, "low", 120.0 + cutoff * exp_decay(n, decay), q)
    return soft_clip(x * env * 1.3, 1.5)


def pluck(note, seconds, width=0.3, cutoff=3500.0, decay=0.09, q=3.0):
    n = samples(seconds + 0.05)
    x = pulse(midi_hz(note), n, width)
    x = filt(x, "low", 200.0 + cutoff * exp_decay(n, decay), q)
    return x * adsr(n, 0.002, 0.15, 0.5, 0.05, gate=seconds)


def lead(note, seconds, vibrato=0.006, cutoff=3200.0):
    n = samples(seconds + 0.15)
    t = np.arange(n) / SR
    vib = 1.0 + vibrato * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - 0.25) / 0.3, 0.0, 1.0)
    f = midi_hz(note) * vib
    x = 0.6 * saw(f, n) + 0.4 * pulse(f * 1.003, n, 0.4)
    env = adsr(n, 0.02, 0.3, 0.8, 0.15, gate=seconds)
    x = filt(x, "low", 600.0 + cutoff * (0.4 + 0.6 * exp_decay(n, 0.25)), 1.4)
    return x * env


def brass(note, seconds):
    """Synth brass: the filter opens just after the note starts."""
    n = samples(seconds + 0.12)
    t = np.arange(n) / SR
    x = detuned_saws(note, n, (-5.0, 5.0))
    sweep = np.minimum(t / 0.07, 1.0) * (0.7 + 0.3 * exp_decay(n, 0.2))
    x = filt(x, "low", 400.0 + 4200.0 * sweep, 1.2)
    return x * adsr(n, 0.015, 0.2, 0.85, 0.12, gate=seconds)


def bell(note, seconds, decay=0.9):
    n = samples(seconds + decay * 2.0)
    env = exp_decay(n, decay) * adsr(n, 0.002, 0.0, 1.0, 0.2)
    return fm(midi_hz(note), n, 3.5, 2.5, exp_decay(n, decay * 0.4)) * env


def epiano(note, seconds):
    """An FM electric piano: bright tine at the strike, mellow body after."""
    n = samples(seconds + 1.2)
    body = fm(midi_hz(note), n, 1.0, 1.6, exp_decay(n, 0.6))
    tine = fm(midi_hz(note), n, 14.0, 0.9, exp_decay(n, 0.05)) * exp_decay(n, 0.08)
    env = exp_decay(n, 1.8) * adsr(n, 0.003, 0.0, 1.0, 0.6, gate=seconds)
    return (body + 0.35 * tine) * env


def kick(level=1.0):
    n = samples(0.45)
    f = 45.0 + 110.0 * exp_decay(n, 0.03)
    x = sine(f, n) * exp_decay(n, 0.16) + 0.3 * filt(noise(n, 1), "low", 3000.0) * exp_decay(n, 0.004)
    return soft_clip(x * 1.5, 1.5) * level


def snare(seed=2):
    n = samples(0.3)
    tone = sine(190.0 * (1 + 0.3 * exp_decay(n, 0.01)), n) * exp_decay(n, 0.05)
    rattle = filt(noise(n, seed), "high", 1200.0) * exp_decay(n, 0.09)
    return 0.6 * tone + 0.7 * rattle


def clap(seed=3):
    n = samples(0.25)
    x = filt(noise(n, seed), "band", 1300.0, 1.2)
    env = np.zeros(n)
    for k, at in enumerate((0.0, 0.011, 0.022)):
        s = samples(at)
        env[s:] += exp_decay(n - s, 0.004 if k < 2 else 0.06)
    return x * env


def hat(seed=4, open_=False):
    n = samples(0.35 if open_ else 0.07)
    x = filt(filt(noise(n, seed), "high", 7000.0), "band", 10000.0, 0.8)
    return x * exp_decay(n, 0.12 if open_ else 0.018)


def tom(note, decay=0.5):
    n = samples(decay * 3)
    f = midi_hz(note) * (1 + 0.5 * exp_decay(n, 0.05))
    return (sine(f, n) + 0.2 * filt(noise(n, 7), "low", 800.0) * exp_decay(n, 0.03)) * exp_decay(n, decay)


def riser(seconds, seed=9):
    """Noise through a band that sweeps up, swelling: the build before a drop."""
    n = samples(seconds)
    t = np.arange(n) / n
    x = filt(noise(n, seed), "band", 300.0 * (8000.0 / 300.0) ** t, 2.0)
    return x * t ** 2


# ------------------------------------------------------------------ arranging

class Song:
    """Buses per instrument group, each with its own share of room and echo."""

    def __init__(self, bpm, bars, circular, tail=0.0):
        self.spb = SR * 60.0 / bpm
        assert abs(self.spb - round(self.spb)) < 1e-9, "a beat must be a whole number of samples"
        self.spb = int(round(self.spb))
        self.length = bars * 4 * self.spb + samples(tail)
        self.circular = circular
        self.buses = {}

    def bus(self, name):
        if name not in self.buses:
            self.buses[name] = Track(self.length, self.circular)
        return self.buses[name]

    def at(self, beat):
        return int(round(beat * self.spb))

    def play(self, bus, beat, sig, pan=0.0, gain=1.0):
        self.bus(bus).add(self.at(beat), sig, pan, gain)

    def beats(self, beats):
        return beats * self.spb / SR

    def mix(self, sends, room_seconds=2.4, echo=None, peak_db=-1.5):
        """sends: bus -> (dry, room, echo) levels. Returns the stereo master."""
        conv = convolve_circular if self.circular else (lambda x, ir: convolve_linear(x, ir)[:len(x)])
        room = room_ir(room_seconds, 500, 4500.0, predelay=0.02)
        gated = room_ir(0.9, 510, 6000.0, predelay=0.005, gate=0.28)
        dry = np.zeros((self.length, 2))
        room_in = np.zeros_like(dry)
        echo_in = np.zeros_like(dry)
        gate_in = np.zeros_like(dry)
        for name, track in self.buses.items():
            d, r, e, *g = sends.get(name, (1.0, 0.0, 0.0))
            dry += track.buf * d
            room_in += track.buf * r
            echo_in += track.buf * e
            if g:
                gate_in += track.buf * g[0]
        wet = conv(room_in, room) * 2.0 + conv(gate_in, gated) * 2.0
        if echo is not None:
            wet += conv(echo_in, echo)
        out = dry + wet
        return normalize(soft_clip(normalize(out, 0.0) * 1.2, 1.1), peak_db)


# ------------------------------------------------------------------ tracks

def menu_theme():
    """Moody D minor, 90 bpm, 32 bars: a slow build and a breakdown that leads
    back to the start."""
    s = Song(90, 32, circular=True)
    chords = [  # root of the bass, pad voicing, arpeggio notes
        (38, [50, 57, 62, 65, 69], [62, 65, 69, 74]),   # Dm
        (34, [46, 53, 62, 65, 69], [58, 62, 65, 69]),   # Bbmaj7
        (31, [43, 50, 58, 62, 67], [55, 58, 62, 67]),   # Gm
        (33, [45, 52, 61, 64, 69], [57, 61, 64, 69]),   # A
    ]
    for bar in range(0, 32, 2):
        root, voicing, arp = chords[(bar // 2) % 4]
        beat = bar * 4
        section = bar // 8
        s.play("pad", beat, pad(voicing, s.beats(8), bright=1400.0 if section in (0, 3) else 2200.0), gain=0.30)
        # Bass: quarters in the quiet sections, driving eighths in the middle.
        step = 1.0 if section in (0, 3) else 0.5
        for k in range(int(8 / step)):
            note = root + (12 if (section in (1, 2) and k % 4 == 3) else 0)
            s.play("bass", beat + k * step, bass(note, s.beats(step) * 0.8, cutoff=1200.0 if step == 1 else 2000.0), gain=0.42)
        if section >= 1:
            pattern = [0, 1, 2, 3, 1, 2, 3, 2]
            for k in range(32):
                open_up = 1800.0 + 1400.0 * (k / 32) if section < 3 else 2600.0 * (1 - (bar - 24 + k / 32) / 8.0) + 400.0
                note = arp[pattern[k % 8]] + (12 if section == 2 and k % 8 == 3 else 0)
                s.play("arp", beat + k * 0.25, pluck(note, s.beats(0.2), cutoff=open_up), pan=0.35 * (1 if k % 2 else -1), gain=0.16)
        if section in (1, 2):
            for k in range(16):
                s.play("drums", beat + k * 0.5, hat(40 + k), pan=0.3, gain=0.10 if k % 2 else 0.06)
            for k in range(0, 8, 2):
                s.play("drums", beat + k, kick(), gain=0.55 if section == 2 else 0.35)
        if section == 2:
            for k in (1, 3, 5, 7):
                s.play("snare", beat + k, snare(60 + k), gain=0.32)
        if section == 0 and bar % 4 == 0:
            s.play("bell", beat, bell(voicing[-1] + 12, s.beats(2)), pan=-0.3, gain=0.09)

    melody = [
        [(69, 2), (65, 1), (67, 1), (69, 3), (74, 1)],
        [(72, 2), (69, 1), (65, 1), (74, 3), (72, 1)],
        [(70, 2), (69, 1), (67, 1), (74, 2), (72, 1), (70, 1)],
        [(69, 3), (67, 0.5), (65, 0.5), (64, 2), (73, 2)],
    ]
    beat = 64
    for phrase in melody:
        for note, length in phrase:
            s.play("lead", beat, lead(note, s.beats(length) * 0.95), gain=0.22)
            beat += length
    # The breakdown: the melody's outline on the bell, an octave up and sparse.
    beat = 96
    for phrase in melody:
        for note, length in phrase[::2]:
            s.play("bell", beat, bell(note + 12, s.beats(1.0), 1.2), pan=0.25, gain=0.10)
            beat += 8 / len(phrase[::2])
    pads = s.bus("pad")
    pads.buf = chorus(pads.buf, rate_cycles=40)
    echo = echo_ir(s.beats(0.75), 0.45, 6)
    return s.mix({
        "pad": (0.9, 0.35, 0.0),
        "bass": (1.0, 0.05, 0.0),
        "arp": (0.8, 0.25, 0.5),
        "lead": (0.9, 0.35, 0.45),
        "bell": (0.7, 0.6, 0.3),
        "drums": (1.0, 0.08, 0.0),
        "snare": (0.8, 0.0, 0.0, 0.9),
    }, echo=echo)


def track_prepare_new():
    """Tension on the dominant before the end-of-day jingle: a filtered bass
    pulse, a climbing arpeggio, a snare roll and a rising sweep. It ends
    within the five seconds the end-of-day page waits for it."""
    s = Song(120, 2, circular=False, tail=0.65)
    for k in range(32):
        cutoff = 500.0 + 3500.0 * (k / 32) ** 1.5
        s.play("bass", k * 0.25, bass(33, s.beats(0.2), cutoff=cutoff, q=4.0), gain=0.45)
    arp = [57, 61, 64, 67]
    for k in range(32):
        note = arp[k % 4] + 12 * (k // 16) + (k // 4) % 4
        s.play("arp", k * 0.25, pluck(note, s.beats(0.2), cutoff=1500.0 + 3000.0 * k / 32), pan=0.3 * (1 if k % 2 else -1), gain=0.13)
    s.play("pad", 0, pad([57, 62, 64, 67], s.beats(8), attack=2.5, release=0.3, bright=2500.0), gain=0.25)
    roll = [b * 0.5 for b in range(8)] + [4 + b * 0.25 for b in range(12)] + [7 + b * 0.125 for b in range(8)]
    for i, b in enumerate(roll):
        s.play("snare", b, snare(100 + i), gain=0.08 + 0.30 * (b / 8.0) ** 1.3)
    s.play("fx", 0, riser(s.beats(8)), gain=0.15)
    # The final hit on the dominant.
    s.play("drums", 8, kick(), gain=0.7)
    s.play("drums", 8, hat(70, open_=True), gain=0.25)
    s.play("bass", 8, bass(33, 0.4, cutoff=3000.0), gain=0.5)
    s.play("pad", 8, brass(69, 0.35) + brass(61, 0.35) + brass(64, 0.35), gain=0.22)
    x = s.mix({
        "bass": (1.0, 0.05, 0.0), "arp": (0.8, 0.25, 0.3), "pad": (0.9, 0.3, 0.0),
        "snare": (0.8, 0.0, 0.0, 0.7), "fx": (0.7, 0.4, 0.0), "drums": (1.0, 0.1, 0.0),
    }, room_seconds=1.6, echo=echo_ir(s.beats(0.75), 0.35, 3))
    return fade(x, fade_out=0.25)


def track_winner_day():
    """A bright D major jingle at 120 bpm, 8 bars, looping while the player
    decides what to do after the day."""
    s = Song(120, 8, circular=True)
    prog = [
        (38, [62, 66, 69, 74]), (31, [59, 62, 67, 71]), (35, [59, 62, 66, 71]), (33, [57, 61, 64, 69]),
        (38, [62, 66, 69, 74]), (31, [59, 62, 67, 71]), (28, [59, 64, 67, 71]), (33, [57, 61, 64, 67]),
    ]
    gate = [1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1]
    for bar, (root, voicing) in enumerate(prog):
        beat = bar * 4
        for k in range(8):
            note = root + (12 if k % 2 else 0)
            s.play("bass", beat + k * 0.5, bass(note, s.beats(0.4), cutoff=2600.0, decay=0.09), gain=0.42)
        for k, on in enumerate(gate):
            if on:
                s.play("stab", beat + k * 0.25, pad(voicing, s.beats(0.18), attack=0.005, release=0.05, bright=3500.0), gain=0.13)
        for k in range(16):
            s.play("drums", beat + k * 0.25, hat(200 + k), pan=0.25, gain=0.09 if k % 2 else 0.05)
        s.play("drums", beat, kick(), gain=0.6)
        s.play("drums", beat + 2, kick(), gain=0.6)
        s.play("drums", beat + 2.5, kick(), gain=0.35)
        for k in (1, 3):
            s.play("snare", beat + k, snare(210 + bar), gain=0.34)
            s.play("snare", beat + k, clap(220 + bar), gain=0.2)
    tune = [
        (78, 1), (81, 1), (86, 1.5), (81, 0.5),
        (83, 1), (81, 0.5), (79, 0.5), (78, 1), (79, 1),
        (78, 1.5), (74, 0.5), (71, 1), (74, 1),
        (76, 2), (73, 1), (76, 1),
        (78, 1), (81, 1), (86, 1), (88, 0.5), (90, 0.5),
        (88, 1), (86, 1), (83, 1), (79, 1),
        (83, 1), (81, 1), (79, 1), (76, 1),
        (81, 2), (85, 1), (88, 1),
    ]
    beat = 0.0
    for note, length in tune:
        s.play("lead", beat, brass(note, s.beats(length) * 0.9) + 0.5 * brass(note - 12, s.beats(length) * 0.9), gain=0.2)
        beat += length
    assert beat == 32
    return s.mix({
        "bass": (1.0, 0.04, 0.0), "stab": (0.8, 0.2, 0.2), "drums": (1.0, 0.06, 0.0),
        "snare": (0.8, 0.0, 0.0, 0.8), "lead": (0.9, 0.25, 0.3),
    }, room_seconds=1.8, echo=echo_ir(s.beats(0.75), 0.3, 4))


def end_theme():
    """Sombre F minor at 72 bpm, 24 bars: strings and a synthetic choir, a
    drone, an FM piano line, and low drums marking the phrases."""
    s = Song(72, 24, circular=True)
    chords = [
        (29, [53, 60, 65, 68]),   # Fm
        (25, [49, 56, 65, 68]),   # Db
        (34, [46, 53, 61, 65]),   # Bbm
        (24, [48, 55, 64, 67]),   # C
    ]
    for bar in range(0, 24, 2):
        root, voicing = chords[(bar // 2) % 4]
        if bar >= 16 and (bar // 2) % 4 == 2:
            root, voicing = 32, [44, 51, 60, 63]   # Ab in the last round
        beat = bar * 4
        s.play("strings", beat, pad(voicing, s.beats(8), attack=1.5, release=2.5, bright=1200.0), gain=0.32)
        s.play("bass", beat, pad([root, root + 12], s.beats(8), attack=0.8, release=1.5, bright=300.0), gain=0.35)
        if bar >= 8:
            s.play("choir", beat, choir(voicing[1:], s.beats(8)), gain=0.22)
        if bar % 8 == 0:
            s.play("drums", beat, tom(29, 0.8), gain=0.35)
            s.play("drums", beat + 3.5, tom(36, 0.5), gain=0.12)
    phrase = [
        [(72, 2), (68, 1), (67, 1), (65, 4)],
        [(68, 2), (70, 1), (72, 1), (73, 3), (72, 1)],
        [(70, 2), (73, 1), (72, 1), (70, 2), (68, 2)],
        [(67, 3), (68, 0.5), (70, 0.5), (64, 4)],
    ]
    for start, shift in ((32, 0), (64, -12)):
        beat = start
        for part in phrase:
            for note, length in part:
                s.play("piano", beat, epiano(note + shift, s.beats(length)), pan=-0.15, gain=0.30)
                beat += length
    strings = s.bus("strings")
    strings.buf = chorus(strings.buf, depth=0.004, rate_cycles=24)
    return s.mix({
        "strings": (0.9, 0.4, 0.0), "bass": (1.0, 0.1, 0.0), "choir": (0.7, 0.6, 0.0),
        "piano": (0.8, 0.45, 0.25), "drums": (1.0, 0.3, 0.0),
    }, room_seconds=3.2, echo=echo_ir(s.beats(1.5), 0.35, 4), peak_db=-2.0)


TRACKS = {
    "menu_theme": menu_theme,
    "track_prepare_new": track_prepare_new,
    "track_winner_day": track_winner_day,
    "end_theme": end_theme,
}


def main(out_dir, only=None):
    for name, make in TRACKS.items():
        if only and name not in only:
            continue
        x = make()
        encode_mp3(x, os.path.join(out_dir, "Audio", "music", name + ".mp3"), BITRATE)
        print(f"{name}: {len(x)} samples, {len(x) / SR:.3f} s")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Assets")
    main(out, set(sys.argv[2:]) or None)
