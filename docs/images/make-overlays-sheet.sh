#!/usr/bin/env bash
# Composes docs/images/overlays.png from the gallery: the previews of the camera preview, the cut-out,
# the viewfinder, the recording frame and the level bar and line (light and dark, stills at scale 3),
# and a recording of the capture sample (the "good-capture" scene on the manual clock, 10 frames a
# second). Needs a release build and ImageMagick (montage, convert).
#   docs/images/make-overlays-sheet.sh [build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/docs/images/needs-imagemagick.sh"
gallery=${1:-$root/build/release}/apps/gallery/gallery
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

screens=(CameraPreview_Previews CameraCutOutOverlay_Previews-Black CameraCutOutOverlay_Previews-Red
         CameraCutOutOverlay_Previews-Green ViewFinder_Previews RecordingOverlay_Previews LevelBar_Previews LevelLine_Previews)
args=()
for s in "${screens[@]}"; do args+=(--screen "$s" --screen "$s-dark"); done
"$gallery" "${args[@]}" "$work/stills" >/dev/null
"$gallery" --screen capture --record "$work/rec" --seconds 22 --fps 10 --scale 1 >/dev/null

# tile SOURCE CROP RESIZE LABEL OUT: one labelled tile.
tile() { convert "$1" -crop "$2" +repage -resize "$3" -bordercolor "#9a9a9a" -border 1 "$work/t.png"
         montage -label "$4" "$work/t.png" -geometry +0+0 -pointsize 20 -background "#e6e6e6" "$5"; }
row() { local name=$1; shift; montage "$@" -tile x1 -geometry +6+6 -background "#e6e6e6" "$work/row-$name.png"; }

for scheme in "" "-dark"; do
  tiles=()
  for pair in CameraPreview_Previews:preview CameraCutOutOverlay_Previews-Black:Black CameraCutOutOverlay_Previews-Red:Red \
              CameraCutOutOverlay_Previews-Green:Green ViewFinder_Previews:viewfinder RecordingOverlay_Previews:recording; do
    s=${pair%%:*}
    tile "$work/stills/$s$scheme.png" 1170x2532+0+0 195x422 "${pair#*:}$scheme" "$work/$s$scheme.png"
    tiles+=("$work/$s$scheme.png")
  done
  row "previews$scheme" "${tiles[@]}"
done
tiles=()
for scheme in "" "-dark"; do
  tile "$work/stills/LevelBar_Previews$scheme.png" 1170x480+0+1026 390x160 "level bar$scheme" "$work/bar$scheme.png"
  tile "$work/stills/LevelLine_Previews$scheme.png" 1170x240+0+1146 390x80 "level line$scheme" "$work/line$scheme.png"
  tiles+=("$work/bar$scheme.png" "$work/line$scheme.png")
done
row level "${tiles[@]}"
# The capture: leveling (tilted back, then forward), positioning, posing, recording (its pulse).
tiles=()
for frame in 10 30 80 110 180 202; do
  tile "$work/rec/capture/frame-$(printf %04d $frame).png" 390x844+0+0 195x422 \
       "$(awk "BEGIN { printf \"%.1f s\", $frame / 10 }")" "$work/capture-$frame.png"
  tiles+=("$work/capture-$frame.png")
done
row capture "${tiles[@]}"

montage "$work"/row-previews.png "$work"/row-previews-dark.png "$work"/row-level.png "$work"/row-capture.png \
        -tile 1x -geometry +0+4 -background "#e6e6e6" "$root/docs/images/overlays.png"
echo "$root/docs/images/overlays.png"
