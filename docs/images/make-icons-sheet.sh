#!/usr/bin/env bash
# Composes docs/images/icons.png from the gallery's recordings of the animated icons and the confetti
# (frames on the manual clock, 30 a second). Needs a release build and ImageMagick (montage, convert).
#   docs/images/make-icons-sheet.sh [build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/docs/images/needs-imagemagick.sh"
gallery=${1:-$root/build/release}/apps/gallery/gallery
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$gallery" --record "$work/rec" --seconds 3.1 --fps 30 \
  --screen AnimatedCheckmarkView_Previews --screen AnimatedErrorView_Previews --screen AnimatedProgressCheckmarkView_Previews \
  --screen ArrowIconView_Previews --screen CameraIconView_Previews --screen AnimatedIconView_Previews --screen ConfettiBurst_Previews >/dev/null
"$gallery" --screen DashShape_Previews --screen CameraPlaceholderIcon_Previews --screen Checkmark_Previews --screen ProgressPieDemo_Previews-dark "$work/stills" >/dev/null

# tile SOURCE CROP RESIZE LABEL OUT: one labelled tile.
tile() { convert "$1" -crop "$2" +repage -resize "$3" -bordercolor "#9a9a9a" -border 1 "$work/t.png"
         montage -label "$4" "$work/t.png" -geometry +0+0 -pointsize 22 -background "#e6e6e6" "$5"; }
row() { local name=$1; shift; montage "$@" -tile x1 -geometry +6+6 -background "#e6e6e6" "$work/row-$name.png"; }

# The badges: 600 × 600 pixels around the 92-point badge (scale 3), at chosen instants.
for screen in AnimatedCheckmarkView_Previews AnimatedErrorView_Previews AnimatedProgressCheckmarkView_Previews; do
  tiles=()
  for frame in 0 5 7 9 11 14 16 30 90; do
    tile "$work/rec/$screen/frame-$(printf %04d $frame).png" 600x600+285+966 200x200 \
         "$(awk "BEGIN { printf \"%.2f s\", $frame / 30 }")" "$work/$screen-$frame.png"
    tiles+=("$work/$screen-$frame.png")
  done
  row "$screen" "${tiles[@]}"
done
# The hints turning into their directions, and the pulsing icon.
for screen in ArrowIconView_Previews CameraIconView_Previews; do
  tiles=()
  for frame in 0 3 6 9 30; do
    tile "$work/rec/$screen/frame-$(printf %04d $frame).png" 1170x300+0+1116 468x120 \
         "$(awk "BEGIN { printf \"%.2f s\", $frame / 30 }")" "$work/$screen-$frame.png"
    tiles+=("$work/$screen-$frame.png")
  done
  row "$screen" "${tiles[@]}"
done
tiles=()
for frame in 0 11 22; do
  tile "$work/rec/AnimatedIconView_Previews/frame-$(printf %04d $frame).png" 400x400+385+1066 130x130 \
       "$(awk "BEGIN { printf \"%.2f s\", $frame / 30 }")" "$work/icon-$frame.png"
  tiles+=("$work/icon-$frame.png")
done
tile "$work/stills/DashShape_Previews.png" 1170x900+0+816 390x300 "hatch" "$work/dash.png"
tile "$work/stills/CameraPlaceholderIcon_Previews.png" 600x450+285+1041 200x150 "camera placeholder" "$work/placeholder.png"
tile "$work/stills/ProgressPieDemo_Previews-dark.png" 1170x1200+0+690 293x300 "progress pie (dark)" "$work/pie.png"
row still "${tiles[@]}" "$work/dash.png" "$work/placeholder.png" "$work/pie.png"
# The completion confetti over a phone screen.
tiles=()
for frame in 6 15 24 33 45 60 90; do
  tile "$work/rec/ConfettiBurst_Previews/frame-$(printf %04d $frame).png" 1170x2532+0+0 195x422 \
       "$(awk "BEGIN { printf \"%.2f s\", $frame / 30 }")" "$work/confetti-$frame.png"
  tiles+=("$work/confetti-$frame.png")
done
row confetti "${tiles[@]}"

montage "$work"/row-AnimatedCheckmarkView_Previews.png "$work"/row-AnimatedErrorView_Previews.png "$work"/row-AnimatedProgressCheckmarkView_Previews.png \
        "$work"/row-ArrowIconView_Previews.png "$work"/row-CameraIconView_Previews.png "$work"/row-still.png "$work"/row-confetti.png \
        -tile 1x -geometry +0+4 -background "#e6e6e6" "$root/docs/images/icons.png"
echo "$root/docs/images/icons.png"
