"""Small synthesizer toolkit shared by the sound and music generators.

Everything works on float64 numpy arrays at 48 kHz, the rate the game's audio
device opens, so nothing is resampled at play time. Signals that must loop are
built as circular buffers: note tails are wrapped onto the start and the room
effects are applied as circular convolutions, so the last sample flows into
the first one exactly as it does while the game repeats the file.
"""

import os
import subprocess
import tempfile

import numpy as np
from scipy.io import wavfile
from scipy import signal
from scipy.signal import lfilter

SR = 48000


def samples(seconds):
    return int(round(seconds * SR))


def midi_hz(note):
    return 440.0 * 2.0 ** ((np.asarray(note, dtype=float) - 69.0) / 12.0)


def rng(seed):
    return np.random.default_rng(seed)


# ---------------------------------------------------------------- oscillators

def phase(freq, n, start=0.0):
    """Phase in cycles (0..1) for a constant or per-sample frequency."""
    f = np.broadcast_to(np.asarray(freq, dtype=float), (n,))
    return (start + np.cumsum(f) / SR - f[0] / SR) % 1.0, f / SR


def _blep(p, dt):
    # Polynomial band-limited step: takes the sharp corner out of the
    # saw's reset so high notes do not fold back as whistles.
    out = np.zeros_like(p)
    lo = p < dt
    t = p[lo] / dt[lo]
    out[lo] = t + t - t * t - 1.0
    hi = p > 1.0 - dt
    t = (p[hi] - 1.0) / dt[hi]
    out[hi] = t * t + t + t + 1.0
    return out


def saw(freq, n, start=0.0):
    p, dt = phase(freq, n, start)
    return 2.0 * p - 1.0 - _blep(p, dt)


def pulse(freq, n, width=0.5, start=0.0):
    p, dt = phase(freq, n, start)
    w = np.broadcast_to(np.asarray(width, dtype=float), (n,))
    q = (p + w) % 1.0
    a = 2.0 * p - 1.0 - _blep(p, dt)
    b = 2.0 * q - 1.0 - _blep(q, dt)
    return 0.5 * (a - b)


def sine(freq, n, start=0.0):
    p, _ = phase(freq, n, start)
    return np.sin(2.0 * np.pi * p)


def triangle(freq, n, start=0.0):
    p, _ = phase(freq, n, start)
    return 1.0 - 4.0 * np.abs(p - 0.5)


def fm(freq, n, ratio, index, index_env=None):
    """Two-operator FM: the glassy bells and brass of the era's digital synths."""
    mod = sine(np.asarray(freq) * ratio, n)
    idx = index if index_env is None else index * index_env
    p, _ = phase(freq, n)
    return np.sin(2.0 * np.pi * p + idx * mod)


def noise(n, seed):
    return rng(seed).uniform(-1.0, 1.0, n)


# ---------------------------------------------------------------- envelopes

def adsr(n, attack, decay, sustain, release, gate=None):
    """Envelope of n samples; the gate closes at `gate` seconds (default: at n
    minus the release)."""
    a, d, r = samples(attack), samples(decay), samples(release)
    g = n - r if gate is None else min(n, samples(gate))
    env = np.full(n, float(sustain))
    i = np.arange(n)
    if a > 0:
        env[:a] = i[:a] / a
    if d > 0:
        seg = (i >= a) & (i < a + d)
        env[seg] = 1.0 - (1.0 - sustain) * (i[seg] - a) / d
    level = env[min(max(g - 1, 0), n - 1)] if g > 0 else 0.0
    if r > 0 and g < n:
        tail = i[g:] - g
        env[g:] = level * np.clip(1.0 - tail / r, 0.0, 1.0) ** 2
    return env


def exp_decay(n, seconds):
    return np.exp(-np.arange(n) / (seconds * SR))


def fade(x, fade_in=0.0, fade_out=0.0):
    x = x.copy()
    a, b = samples(fade_in), samples(fade_out)
    if a:
        x[:a] *= np.linspace(0.0, 1.0, a)[:, None] if x.ndim == 2 else np.linspace(0.0, 1.0, a)
    if b:
        ramp = np.linspace(1.0, 0.0, b)
        x[-b:] *= ramp[:, None] if x.ndim == 2 else ramp
    return x


# ---------------------------------------------------------------- filters

def _biquad(kind, fc, q):
    fc = min(max(fc, 10.0), 0.45 * SR)
    w = 2.0 * np.pi * fc / SR
    alpha = np.sin(w) / (2.0 * q)
    c = np.cos(w)
    if kind == "low":
        b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
    elif kind == "high":
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
    else:  # band, constant peak gain
        b = [alpha, 0.0, -alpha]
    a = [1 + alpha, -2 * c, 1 - alpha]
    return np.array(b) / a[0], np.array(a) / a[0]


def filt(x, kind, fc, q=0.707):
    """Biquad filter; fc may be an array for a sweep (updated every 64 samples)."""
    if np.ndim(fc) == 0:
        b, a = _biquad(kind, float(fc), q)
        return lfilter(b, a, x, axis=0)
    y = np.empty_like(x)
    zi = np.zeros((2,) + x.shape[1:])
    for i in range(0, len(x), 64):
        b, a = _biquad(kind, float(fc[i]), q)
        y[i:i + 64], zi = lfilter(b, a, x[i:i + 64], axis=0, zi=zi)
    return y


def one_pole_low(x, fc):
    k = np.exp(-2.0 * np.pi * fc / SR)
    return lfilter([1.0 - k], [1.0, -k], x, axis=0)


def shaped_noise(n, seed, low, high, tilt=0.0):
    """Noise whose spectrum lies between low and high Hz, built in the frequency
    domain, so it is periodic in n samples and loops without a seam.
    tilt > 0 darkens it (amplitude falls as f^-tilt)."""
    spec = np.fft.rfft(rng(seed).standard_normal(n))
    f = np.fft.rfftfreq(n, 1.0 / SR)
    gain = ((f >= low) & (f <= high)).astype(float)
    # Soft band edges so the noise does not ring.
    gain = np.convolve(gain, np.hanning(33) / np.hanning(33).sum(), mode="same")
    with np.errstate(divide="ignore"):
        gain *= np.where(f > 0, (np.maximum(f, 1.0) / max(low, 1.0)) ** -tilt, 0.0)
    y = np.fft.irfft(spec * gain, n)
    return y / (np.sqrt(np.mean(y * y)) + 1e-12)


# ---------------------------------------------------------------- space

def room_ir(seconds, seed, damp_hz=5000.0, predelay=0.01, stereo=True, gate=None):
    """Impulse response of a synthetic room: decaying noise, darker as it
    fades, with decorrelated left and right channels. `gate` cuts the tail
    short (the decade's gated snare)."""
    n = samples(seconds)
    chans = []
    for c in range(2 if stereo else 1):
        r = noise(n, seed + c)
        t = np.arange(n) / SR
        r *= np.exp(-6.9 * t / seconds)  # -60 dB at the end
        r = 0.6 * one_pole_low(r, damp_hz) + 0.4 * one_pole_low(r, damp_hz / 4.0)
        if gate is not None:
            r[samples(gate):] = 0.0
            g = samples(gate)
            r[g - samples(0.01):g] *= np.linspace(1.0, 0.0, samples(0.01))
        r = np.concatenate([np.zeros(samples(predelay)), r])
        chans.append(r / np.sqrt(np.sum(r * r)))
    return np.stack(chans, axis=1)


def convolve_circular(x, ir):
    """Circular convolution of a (n, ch) signal with a (m, ch) response; the
    response must be shorter than the signal."""
    n = len(x)
    X = np.fft.rfft(x, n, axis=0)
    H = np.fft.rfft(ir, n, axis=0)
    if H.shape[1] != X.shape[1]:
        H = np.repeat(H[:, :1], X.shape[1], axis=1) if H.shape[1] == 1 else H
        X = np.repeat(X[:, :1], H.shape[1], axis=1) if X.shape[1] == 1 else X
    return np.fft.irfft(X * H, n, axis=0)


def convolve_linear(x, ir):
    n = len(x) + len(ir) - 1
    padded = np.zeros((n, x.shape[1]))
    padded[:len(x)] = x
    return convolve_circular(padded, ir)


def echo_ir(delay, feedback, repeats, stereo_spread=True):
    """Tape-style echo as a response: repeats ping-pong between the sides."""
    d = samples(delay)
    ir = np.zeros((d * repeats + 1, 2))
    for k in range(1, repeats + 1):
        side = (k % 2) if stereo_spread else slice(None)
        ir[k * d, side] = feedback ** k
    return ir


def chorus(x, depth=0.003, rate_cycles=1, base=0.012):
    """Stereo chorus on a circular buffer: the delay wobbles a whole number of
    times per buffer so the loop stays seamless."""
    n = len(x)
    mono = x.mean(axis=1) if x.ndim == 2 else x
    t = np.arange(n)
    out = np.zeros((n, 2))
    for c, ph in enumerate((0.0, 0.5)):
        d = (base + depth * 0.5 * (1 + np.sin(2 * np.pi * (rate_cycles * t / n + ph)))) * SR
        out[:, c] = np.interp((t - d) % n, t, mono, period=n)
    return out


# ---------------------------------------------------------------- mixing

class Track:
    """A stereo mixing buffer. When circular, whatever runs past the end is
    added back at the start, which is where it sounds when the file loops."""

    def __init__(self, n, circular):
        self.buf = np.zeros((n, 2))
        self.circular = circular

    def add(self, at, sig, pan=0.0, gain=1.0):
        sig = np.asarray(sig, dtype=float)
        if sig.ndim == 1:
            left, right = np.cos((pan + 1) * np.pi / 4), np.sin((pan + 1) * np.pi / 4)
            sig = np.stack([sig * left, sig * right], axis=1) * np.sqrt(2.0)
        sig = sig * gain
        n = len(self.buf)
        pos = at
        while len(sig):
            if pos >= n:
                if not self.circular:
                    return
                pos -= n
            take = min(len(sig), n - pos)
            self.buf[pos:pos + take] += sig[:take]
            sig = sig[take:]
            pos += take


def loudness(x):
    """Integrated loudness in LUFS (ITU-R BS.1770-4: K-weighting, 400 ms
    blocks with 75 % overlap, absolute gate at -70, relative gate at -10 LU)
    of a mono or stereo signal at SR."""
    x = np.atleast_2d(np.asarray(x, dtype=float).T).T  # samples x channels
    shelf = ([1.53512485958697, -2.69169618940638, 1.19839281085285], [1.0, -1.69065929318241, 0.73248077421585])
    highpass = ([1.0, -2.0, 1.0], [1.0, -1.99004745483398, 0.99007225036621])
    k = signal.lfilter(*highpass, signal.lfilter(*shelf, x, axis=0), axis=0)
    block, hop = samples(0.4), samples(0.1)
    starts = range(0, len(k) - block + 1, hop)
    power = np.array([np.mean(k[s:s + block] ** 2, axis=0).sum() for s in starts])
    lufs = lambda p: -0.691 + 10 * np.log10(np.maximum(p, 1e-20))
    gated = power[lufs(power) > -70.0]
    gated = gated[lufs(gated) > lufs(gated.mean()) - 10.0]
    return float(lufs(gated.mean()))


def normalize(x, peak_db):
    peak = np.max(np.abs(x))
    return x * (10 ** (peak_db / 20.0) / peak) if peak > 0 else x


def soft_clip(x, drive=1.0):
    return np.tanh(drive * x) / np.tanh(drive)


def trim_silence(x, threshold_db=-70.0):
    """Cut leading and trailing silence (keeps 2 ms in front of the onset)."""
    level = np.abs(x) if x.ndim == 1 else np.abs(x).max(axis=1)
    loud = np.nonzero(level > 10 ** (threshold_db / 20.0))[0]
    if not len(loud):
        return x
    start = max(0, loud[0] - samples(0.002))
    return x[start:loud[-1] + 1]


# ---------------------------------------------------------------- output

def encode_mp3(x, path, bitrate):
    """Writes x as MP3 with ffmpeg's LAME encoder. LAME's header records the
    encoder delay and padding, so decoders give back exactly len(x) samples:
    the loops keep their length."""
    x = np.clip(x, -1.0, 1.0).astype(np.float32)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        wavfile.write(wav, SR, x)
        subprocess.run(
            ["ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame",
             "-b:a", bitrate, "-ar", str(SR), "-map_metadata", "-1",
             "-write_xing", "1", path],
            check=True)


def write_wav(x, path):
    wavfile.write(path, SR, np.clip(x, -1.0, 1.0).astype(np.float32))
