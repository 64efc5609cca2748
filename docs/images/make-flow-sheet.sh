#!/usr/bin/env bash
# Composes docs/images/flow.png: one frame of every page of a whole scan in the sample host app, as
# recorded on the manual clock with the scripted person (the default scene, 10 frames a second, the
# window at scale 1). Needs a release build and ImageMagick (montage, convert).
#   docs/images/make-flow-sheet.sh [build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
sample=${1:-$root/build/release}/apps/sample/ovrix-sample
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/docs"
OVRIX_DOCUMENTS_DIR="$work/docs" "$sample" --scripted --record "$work/rec" --fps 10 --scale 1 --quiet >/dev/null

# frame:label, a tenth of a second per frame.
pages=(5:"volume" 20:"leveling" 45:"level" 80:"positioning" 110:"in view" 140:"posing"
       210:"turn around" 250:"turn now" 280:"recording" 364:"finished" 370:"complete" 376:"confetti")
tiles=()
for page in "${pages[@]}"; do
  frame=${page%%:*}
  convert "$work/rec/frame-$(printf %04d "$frame").png" -resize 260x563 -bordercolor "#9a9a9a" -border 1 "$work/t.png"
  montage -label "${page#*:} ($(awk "BEGIN { printf \"%.1f s\", $frame / 10 }"))" "$work/t.png" \
          -geometry +0+0 -pointsize 20 -background "#e6e6e6" "$work/tile-$frame.png"
  tiles+=("$work/tile-$frame.png")
done
montage "${tiles[@]}" -tile 6x -geometry +6+6 -background "#e6e6e6" "$root/docs/images/flow.png"
echo "$root/docs/images/flow.png"
