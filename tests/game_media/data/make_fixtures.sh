#!/usr/bin/env bash
# Makes the tiny sound fixtures of the game-media tests with Debian's ffmpeg.
# The outputs are committed; the build does not run this.
set -euo pipefail
cd "$(dirname "$0")"
# One second of a 440 Hz tone (the sine source's amplitude is 1/8): 0.6 s at
# about half level, then 0.4 s at about full level, mono MP3 at 44100 Hz.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" \
  -af "volume='if(lt(t,0.6),3.9,7.8)':eval=frame" -ac 1 -c:a libmp3lame -b:a 64k tone.mp3
# A stereo MP3, 0.3 s, left 440 Hz and right silent.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=0.3" \
  -af "volume=4,pan=stereo|c0=c0|c1=0*c0" -c:a libmp3lame -b:a 96k left.mp3
# A 0.5 s camera-like MP4: small grey picture and an AAC sound track.
ffmpeg -v error -y -f lavfi -i "color=c=gray:s=64x36:r=25:d=0.5" \
  -f lavfi -i "sine=frequency=220:sample_rate=48000:duration=0.5" -filter:a volume=4 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 32k -shortest clip.mp4
# A file that is no sound at all.
printf 'not a sound file\n' > broken.mp3
