#!/usr/bin/env bash
# A small capture (160x120 at 10 fps) checked from outside with ffprobe and
# ffmpeg: one H.264 and one AAC stream, 430 frames, 43.00 s, the audio
# within one frame of it, a music track of pitch steps heard exactly where
# the track has them, and the same frames again from a second capture,
# whose music cannot be decoded and so becomes a silent track.
#   video.sh CAPTURE PITCH_STEPS
set -euo pipefail
capture=$1
pitch_steps=$2
work=$(mktemp -d /tmp/capture_video_XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }
probe() { ffprobe -v error "$@"; }
# |a - b| <= tolerance
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

"$pitch_steps" make steps.wav
ffmpeg -v error -i steps.wav -c:a libmp3lame -b:a 128k steps.mp3

"$capture" --size 160x120 --fps 10 --music steps.mp3 one.mp4 2>one.log || { cat one.log; fail "capture"; }
grep -q "^capture: 43/430 frames" one.log || fail "no plain progress lines when stderr is a file"

streams=$(probe -show_entries stream=codec_type,codec_name -of csv=p=0 one.mp4 | tr '\n' ' ')
[ "$streams" = "h264,video aac,audio " ] || fail "streams: $streams"
frames=$(probe -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 one.mp4)
[ "$frames" = 430 ] || fail "$frames frames, expected 430"
duration=$(probe -show_entries format=duration -of csv=p=0 one.mp4)
near "$duration" 43.0 0.0005 || fail "duration $duration"
audio=$(probe -select_streams a:0 -show_entries stream=duration -of csv=p=0 one.mp4)
near "$audio" 43.0 0.1 || fail "audio lasts $audio s, more than a frame from 43 s"

ffmpeg -v error -i one.mp4 -map 0:a -ac 1 -ar 44100 -f s16le sound.s16
"$pitch_steps" check sound.s16 || fail "the music is out of step with the video"

printf 'not music\n%.0s' $(seq 100) > words.mp3
"$capture" --size 160x120 --fps 10 --music words.mp3 two.mp4 2>two.log || { cat two.log; fail "capture"; }
grep -q "music 'words.mp3' cannot be decoded: the audio track is silent" two.log || fail "no word on the music"
ffmpeg -v error -i one.mp4 -map 0:v -f framemd5 one.md5
ffmpeg -v error -i two.mp4 -map 0:v -f framemd5 two.md5
cmp -s one.md5 two.md5 || fail "two captures with the same options differ in their frames"
loudest=$(ffmpeg -v info -i two.mp4 -map 0:a -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \(.*\) dB/\1/p')
[ "$loudest" = "-91.0" ] || fail "the silent track peaks at $loudest dB"
echo "PASS"
