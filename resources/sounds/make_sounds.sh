#!/usr/bin/env bash
# Generates the program's two sounds into OUTDIR with sox:
#   audio_pcm  the speaker test: raw PCM without a header, 44100 Hz, 2 channels,
#              16-bit signed little-endian, 441263 frames (1765052 bytes, about 10 s):
#              a soft plucked arpeggio over C, A minor, F and G.
#   audio_wav  the ring tone of a call: a short two-bar chime followed by a pause,
#              a WAV file (44100 Hz, mono, 16-bit) that the media player loops.
# Usage: make_sounds.sh OUTDIR
set -euo pipefail
out=${1:?usage: make_sounds.sh OUTDIR}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One plucked note: note NAME SECONDS FILE
note() {
  sox -R -n -r 44100 -c 1 -b 16 "$3" synth "$2" pluck "$1" fade q 0.005 "$2" 0.25 gain -4
}

# Speaker test: four chords, ten notes each, 0.25 s apart.
i=0
parts=()
for chord in "C4 E4 G4 C5 E5 G5 E5 C5 G4 E4" "A3 C4 E4 A4 C5 E5 C5 A4 E4 C4" \
             "F3 A3 C4 F4 A4 C5 A4 F4 C4 A3" "G3 B3 D4 G4 B4 D5 B4 G4 D4 B3"; do
  for n in $chord; do
    f=$(printf '%s/p%03d.wav' "$work" "$i")
    note "$n" 0.25 "$f"
    parts+=("$f")
    i=$((i + 1))
  done
done
sox -R -n -r 44100 -c 1 -b 16 "$work/tail.wav" trim 0 1
sox -R "${parts[@]}" "$work/tail.wav" "$work/arp.wav"
# A little room, both channels, levels kept below full scale; then exactly
# 441263 frames (the second of silence at the end leaves room for the cut).
sox -V1 -R "$work/arp.wav" -r 44100 -c 2 -b 16 -e signed-integer -L "$work/test.wav" \
  reverb 35 50 60 gain -n -4 trim 0 441263s
sox -R "$work/test.wav" -t raw -r 44100 -c 2 -b 16 -e signed-integer -L "$out/audio_pcm"

# Ring tone: E5 C5 G5 C6, then the same again softer, then a pause.
parts=()
i=0
for n in E5 C5 G5 C6; do
  f=$(printf '%s/r%03d.wav' "$work" "$i"); note "$n" 0.18 "$f"; parts+=("$f"); i=$((i + 1))
done
sox -R -n -r 44100 -c 1 -b 16 "$work/gap.wav" trim 0 0.12
parts+=("$work/gap.wav")
for n in E5 C5 G5 C6; do
  f=$(printf '%s/r%03d.wav' "$work" "$i"); note "$n" 0.18 "$f"; parts+=("$f"); i=$((i + 1))
done
sox -R -n -r 44100 -c 1 -b 16 "$work/pause.wav" trim 0 1.2
sox -R "${parts[@]}" "$work/pause.wav" "$work/ring.wav"
sox -R "$work/ring.wav" -r 44100 -c 1 -b 16 -e signed-integer "$out/audio_wav.wav" reverb 25 50 40 gain -n -3
