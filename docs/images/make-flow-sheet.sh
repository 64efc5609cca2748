#!/usr/bin/env bash
# Composes docs/images/flow.png: one frame of every page of a whole scan in the sample host app, as
# recorded on the manual clock with the scripted person (the default scene, 10 frames a second, the
# window at scale 1). The frames are chosen by what the run printed (states, what the phone said),
# so the sheet follows the flow's pace. Needs a release build and ImageMagick (montage, convert).
#   docs/images/make-flow-sheet.sh [build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/docs/images/needs-imagemagick.sh"
sample=${1:-$root/build/release}/apps/sample/ovrix-sample
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/docs"
OVRIX_DOCUMENTS_DIR="$work/docs" OVRIX_AUDIO_OUTPUT=silent "$sample" --scripted --record "$work/rec" --fps 10 --scale 1 \
  >"$work/run.log"

# The time (seconds) of the first line of the run that contains TEXT.
at() { awk -v text="$1" 'index($0, text) { sub(/s$/, "", $1); print $1; exit }' "$work/run.log"; }
# "SECONDS:label" for a moment AFTER seconds after the line with TEXT.
page() { awk -v t="$(at "$1")" -v after="$2" -v label="$3" 'BEGIN { printf "%.1f:%s\n", t + after, label }'; }

pages=("0.5:volume"
       "$(page "state: leveling" 1.0 leveling)"
       "$(page "state: positioning" -1.0 level)"
       "$(page "Step back" 1.5 positioning)"
       "$(page "in position" 0.6 "in view")"
       "$(page "feet apart" 2.5 posing)"
       "$(page "state: recording" 1.5 "turn around")"
       "$(page "Turn now" 0.3 "turn now")"
       "$(page "Turn now" 5.0 recording)"
       "$(page "state: processing" 0.2 finished)"
       "$(page "state: finished" 0.8 complete)"
       "$(page "state: finished" 1.4 confetti)")
tiles=()
for page in "${pages[@]}"; do
  seconds=${page%%:*}
  frame=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 10 + 0.5 }')
  convert "$work/rec/frame-$(printf %04d "$frame").png" -resize 260x563 -bordercolor "#9a9a9a" -border 1 "$work/t.png"
  montage -label "${page#*:} ($seconds s)" "$work/t.png" -geometry +0+0 -font DejaVu-Sans -pointsize 20 -background "#e6e6e6" \
          "$work/tile-$frame.png"
  tiles+=("$work/tile-$frame.png")
done
montage "${tiles[@]}" -tile 6x -geometry +6+6 -background "#e6e6e6" "$root/docs/images/flow.png"
echo "$root/docs/images/flow.png"
