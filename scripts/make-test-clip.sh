#!/usr/bin/env bash
# Makes the short H.264/AAC clip that the fake forum serves to the video tests and the demo
# (tests/data/media/clip.mp4): four seconds of a moving test card with a tone, 320x240, about
# 100 KB, with the index at the front so that it plays while it downloads. Needs ffmpeg with
# libx264 (Debian's "ffmpeg" package). The clip is kept in the repository; run this only to
# make it anew.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/tests/data/media/clip.mp4"
mkdir -p "$(dirname "$out")"
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=320x240:rate=24:duration=4" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=4" \
    -c:v libx264 -profile:v baseline -pix_fmt yuv420p -preset veryslow -crf 30 -g 24 \
    -c:a aac -b:a 48k -movflags +faststart -map_metadata -1 -fflags +bitexact \
    "$out"
echo "Wrote $out ($(stat -c %s "$out") bytes)"
