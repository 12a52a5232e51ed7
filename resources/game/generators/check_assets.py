#!/usr/bin/python3
"""Measures every file of the Assets tree with ffprobe and by decoding it, and
prints the table kept in README.md. Exits non-zero when a file is missing or
breaks a rule the game relies on (rate, codec, frame size, loop length, clipping,
a camera's sound drowned by the terminal's hum).

    check_assets.py [Assets folder] [--spectrograms DIR] [--frames DIR]
"""

import argparse
import json
import os
import subprocess
import sys

import numpy as np

SR = 48000
EFFECTS = ["beep", "pc_noise", "pc_startup", "reactor-off", "reactor-on",
           "reactor_boom", "saved", "task_complete"]
KEYS = [f"keyboard/key{k}" for k in range(1, 9)]
MUSIC = [f"music/{m}" for m in ("end_theme", "menu_theme", "track_prepare_new", "track_winner_day")]
CAMERAS = ["cam_1", "cam_2", "cam_2_abandoned", "cam_3", "cam_3_closed", "cam_4", "cam_4_boom"]

# A camera's sound plays beside the terminal's hum (pc_noise) and must not sit
# more than this many LU under it.
CAMERA_UNDER_HUM_LU = 3.0

# Loops and the exact number of samples they were rendered with.
LOOPS = {
    "pc_noise": 8 * SR,
    "music/menu_theme": 128 * 32000,        # 32 bars at 90 bpm
    "music/track_winner_day": 32 * 24000,   # 8 bars at 120 bpm
    "music/end_theme": 96 * 40000,          # 24 bars at 72 bpm
}


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_streams", "-show_format",
                          "-of", "json", path], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def decode(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "a:0", "-f", "f32le",
                          "-ac", "2", "-ar", str(SR), "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype=np.float32).reshape(-1, 2).astype(np.float64)


def loudness(path):
    """Integrated loudness (LUFS) as the game plays the file: a mono track
    goes to both speakers, 3 LU louder than it measures on its own."""
    mono = next(s for s in probe(path)["streams"] if s["codec_type"] == "audio")["channels"] == 1
    chain = "pan=stereo|c0=c0|c1=c0,ebur128" if mono else "ebur128"
    out = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-map", "a:0", "-af", chain,
                          "-f", "null", "-"], capture_output=True, text=True, check=True).stderr
    summary = out[out.rindex("Summary:"):]
    return float(summary.split("I:")[1].split("LUFS")[0])


def db(v):
    return 20 * np.log10(max(v, 1e-9))


def seam(x):
    """Largest sample step across the loop point, against the 99.9th percentile
    of the steps inside the file: near or below 1 means no click."""
    steps = np.abs(np.diff(x, axis=0)).max(axis=1)
    inside = np.percentile(steps, 99.9)
    across = np.abs(x[0] - x[-1]).max()
    return across / max(inside, 1e-9)


def picture_seam(path, w, h):
    """How much the picture changes from the last frame to the first, against
    the largest change between neighbouring frames inside the feed (flicker,
    shake and keyframes make those vary). Frames are reduced 8x8 so grain
    averages out, and the rows with the label (and where the game draws its
    clock) are left out."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "gray", "-"],
                         capture_output=True, check=True).stdout
    f = np.frombuffer(raw, dtype=np.uint8).reshape(-1, h, w)[:, 56:h - 48].astype(np.float32)
    f = f[:, :f.shape[1] // 8 * 8].reshape(len(f), -1, 8, w // 8, 8).mean(axis=(2, 4))
    steps = np.abs(np.diff(f, axis=0)).mean(axis=(1, 2))
    return float(np.abs(f[0] - f[-1]).mean() / steps.max())


def check_audio(root, name, problems, spectro_dir):
    path = os.path.join(root, "Audio", name + ".mp3")
    if not os.path.exists(path):
        problems.append(f"missing {path}")
        return None
    info = probe(path)
    st = info["streams"][0]
    x = decode(path)
    row = {
        "file": f"Audio/{name}.mp3",
        "codec": st["codec_name"], "rate": int(st["sample_rate"]), "ch": st["channels"],
        "kbps": round(int(info["format"]["bit_rate"]) / 1000),
        "samples": len(x), "seconds": len(x) / SR,
        "peak": db(np.abs(x).max()), "rms": db(np.sqrt(np.mean(x * x))),
        "clipped": int(np.sum(np.abs(x) >= 0.999)),
        "bytes": os.path.getsize(path),
    }
    if st["codec_name"] != "mp3" or row["rate"] != SR:
        problems.append(f"{name}: {st['codec_name']} at {row['rate']} Hz")
    if row["clipped"]:
        problems.append(f"{name}: {row['clipped']} clipped samples")
    if name in LOOPS:
        row["seam"] = seam(x)
        if len(x) != LOOPS[name]:
            problems.append(f"{name}: loop is {len(x)} samples, rendered {LOOPS[name]}")
        if row["seam"] > 1.5:
            problems.append(f"{name}: audible step at the loop point ({row['seam']:.2f})")
    if spectro_dir:
        wav = os.path.join(spectro_dir, name.replace("/", "_") + ".wav")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", path, wav], check=True)
        subprocess.run(["sox", wav, "-n", "spectrogram", "-x", "1000", "-y", "257",
                        "-t", name, "-o", wav[:-4] + ".png"], check=True)
        os.remove(wav)
    return row


def check_video(root, name, problems, frames_dir, hum_lufs):
    path = os.path.join(root, "Video", "cameras", name + ".mp4")
    if not os.path.exists(path):
        problems.append(f"missing {path}")
        return None
    info = probe(path)
    v = next(s for s in info["streams"] if s["codec_type"] == "video")
    a = next((s for s in info["streams"] if s["codec_type"] == "audio"), None)
    num, den = (int(p) for p in v["avg_frame_rate"].split("/"))
    row = {
        "file": f"Video/cameras/{name}.mp4",
        "size": f"{v['width']}x{v['height']}", "fps": num / den, "vcodec": v["codec_name"],
        "profile": v.get("profile", ""), "frames": int(v["nb_frames"]),
        "seconds": float(v["duration"]),
        "acodec": a["codec_name"] if a else "-", "arate": int(a["sample_rate"]) if a else 0,
        "bytes": os.path.getsize(path),
    }
    if a:
        x = decode(path)
        row["rms"] = db(np.sqrt(np.mean(x * x)))
        row["peak"] = db(np.abs(x).max())
        row["lufs"] = loudness(path)
        if row["lufs"] < hum_lufs - CAMERA_UNDER_HUM_LU:
            problems.append(f"{name}: its sound ({row['lufs']:.1f} LUFS) drowns under the hum ({hum_lufs:.1f} LUFS)")
        if np.abs(x).max() >= 0.999:
            problems.append(f"{name}: its sound clips")
    row["seam"] = picture_seam(path, v["width"], v["height"])
    if row["seam"] > 1.25:
        problems.append(f"{name}: the picture jumps at the loop point ({row['seam']:.2f})")
    if (v["width"], v["height"]) != (640, 480) or num / den != 25 or v["codec_name"] != "h264":
        problems.append(f"{name}: {row['size']} {row['fps']} fps {row['vcodec']}")
    if not a or a["codec_name"] != "aac":
        problems.append(f"{name}: no AAC sound track")
    if not 10.0 <= row["seconds"] <= 30.0:
        problems.append(f"{name}: {row['seconds']} s is not a 10-30 s loop")
    if frames_dir:
        for i, t in enumerate((0.5, row["seconds"] / 2, row["seconds"] - 0.2)):
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-ss", str(t), "-i", path, "-frames:v", "1",
                            os.path.join(frames_dir, f"{name}_{i}.png")], check=True)
    return row


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "Assets"))
    parser.add_argument("--spectrograms", help="write a spectrogram PNG of each sound here")
    parser.add_argument("--frames", help="write three frames of each video as PNG here")
    opts = parser.parse_args(argv)
    root, spectro_dir, frames_dir = opts.root, opts.spectrograms, opts.frames
    for d in (spectro_dir, frames_dir):
        if d:
            os.makedirs(d, exist_ok=True)
    problems = []
    print("| File | Codec | Rate | Ch | kbps | Samples | Seconds | Peak dBFS | RMS dBFS | Loop seam |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    total = 0
    for name in EFFECTS + KEYS + MUSIC:
        r = check_audio(root, name, problems, spectro_dir)
        if r:
            total += r["bytes"]
            seam_text = f"{r['seam']:.2f}" if "seam" in r else "-"
            print(f"| {r['file']} | {r['codec']} | {r['rate']} | {r['ch']} | {r['kbps']} | {r['samples']} | "
                  f"{r['seconds']:.3f} | {r['peak']:.1f} | {r['rms']:.1f} | {seam_text} |")
    audio_total = total
    print()
    hum_lufs = loudness(os.path.join(root, "Audio", "pc_noise.mp3"))
    print(f"The terminal's hum (pc_noise): {hum_lufs:.1f} LUFS")
    print()
    print("| File | Size | fps | Video | Frames | Seconds | Sound | RMS dBFS | LUFS | Picture seam | Bytes |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for name in CAMERAS:
        r = check_video(root, name, problems, frames_dir, hum_lufs)
        if r:
            total += r["bytes"]
            print(f"| {r['file']} | {r['size']} | {r['fps']:g} | {r['vcodec']} {r['profile']} | {r['frames']} | "
                  f"{r['seconds']:.2f} | {r['acodec']} {r['arate']} Hz | {r.get('rms', float('nan')):.1f} | "
                  f"{r.get('lufs', float('nan')):.1f} | {r['seam']:.2f} | {r['bytes']} |")
    print()
    print(f"Audio: {audio_total / 1e6:.2f} MB; whole tree: {total / 1e6:.2f} MB")
    if total > 30e6:
        problems.append(f"the tree is {total / 1e6:.1f} MB, over 30 MB")
    for p in problems:
        print("PROBLEM:", p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
