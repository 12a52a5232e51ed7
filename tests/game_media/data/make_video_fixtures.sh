#!/usr/bin/env bash
# Makes the small video fixtures of the camera tests with Debian's ffmpeg.
# Plain colours, so a test can tell from one pixel which feed is showing and
# which part of it. The outputs are committed; the build does not run this.
set -euo pipefail
cd "$(dirname "$0")"
x264=(-c:v libx264 -preset ultrafast -pix_fmt yuv420p)
tone() { echo "sine=frequency=$1:sample_rate=48000:duration=$2"; }
# Six seconds of red with a sound track: a feed that is still playing when
# the player switches away from it.
ffmpeg -v error -y -f lavfi -i "color=c=0xFF0000:s=96x54:r=25:d=6" -f lavfi -i "$(tone 330 6)" \
  -filter:a volume=4 "${x264[@]}" -c:a aac -b:a 32k -shortest feed_red.mp4
# Three seconds: green for the first half, then blue, with a sound track.
ffmpeg -v error -y -f lavfi -i "color=c=0x00FF00:s=96x54:r=25:d=1.5" -f lavfi -i "color=c=0x0000FF:s=96x54:r=25:d=1.5" \
  -f lavfi -i "$(tone 550 3)" -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0[v]" -map "[v]" -map 2:a \
  -filter:a volume=4 "${x264[@]}" -c:a aac -b:a 32k -shortest feed_green_blue.mp4
# One second of yellow in 48 x 36 non-square pixels that show as 16:9
# (corrected height 27); no sound.
ffmpeg -v error -y -f lavfi -i "color=c=0xFFFF00:s=48x36:r=25:d=1" -vf setsar=4/3 "${x264[@]}" wide_sar.mp4
# One second of white, taller than wide; no sound.
ffmpeg -v error -y -f lavfi -i "color=c=0xFFFFFF:s=36x64:r=25:d=1" "${x264[@]}" tall.mp4
# Sound without a picture.
ffmpeg -v error -y -f lavfi -i "$(tone 440 0.5)" -c:a aac -b:a 32k sound_only.m4a
# Two frames a second for one second: white, then black. Late by less than
# half a second, the first picture is still on time.
ffmpeg -v error -y -f lavfi -i "color=c=white:s=32x32:r=2:d=0.5" -f lavfi -i "color=c=black:s=32x32:r=2:d=0.5" \
  -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0[v]" -map "[v]" "${x264[@]}" -r 2 first_white.mp4
