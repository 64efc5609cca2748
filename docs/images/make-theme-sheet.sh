#!/usr/bin/env bash
# Composes docs/images/theme.png from the gallery: the tokens screen and every preview of the buttons
# and button styles, light beside dark (stills at scale 3), and the audio button one second after it
# appeared (its halo pulsing, from a recording on the manual clock, 30 frames a second). Needs a
# release build and ImageMagick (montage, convert).
#   docs/images/make-theme-sheet.sh [build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/docs/images/needs-imagemagick.sh"
gallery=${1:-$root/build/release}/apps/gallery/gallery
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

buttons=(PrimaryActionButtonStyle_Previews SecondaryActionButtonStyle_Previews CloseButton_Previews AudioButton_Previews)
args=(--screen tokens --screen tokens-dark)
for s in "${buttons[@]}"; do args+=(--screen "$s" --screen "$s-dark"); done
"$gallery" "${args[@]}" "$work/stills" >/dev/null
"$gallery" --screen AudioButton_Previews --screen AudioButton_Previews-dark --record "$work/rec" --seconds 1.1 --fps 30 >/dev/null

# tile SOURCE CROP LABEL OUT: one labelled tile at half size.
tile() { convert "$1" -crop "$2" +repage -resize 50% -bordercolor "#9a9a9a" -border 1 "$work/t.png"
         montage -label "$3" "$work/t.png" -geometry +0+0 -font DejaVu-Sans -pointsize 20 -background "#9a9a9a" "$4"; }

tiles=()
for scheme in "" "-dark"; do
  tile "$work/stills/tokens$scheme.png" 1170x1760+0+420 "tokens$scheme" "$work/tokens$scheme.png"
done
tiles+=("$work/tokens.png" "$work/tokens-dark.png")
# The buttons sit around the middle of a phone screen.
for s in "${buttons[@]}"; do
  for scheme in "" "-dark"; do
    tile "$work/stills/$s$scheme.png" 1170x500+0+1035 "$s$scheme" "$work/$s$scheme.png"
    tiles+=("$work/$s$scheme.png")
  done
done
for scheme in "" "-dark"; do
  tile "$work/rec/AudioButton_Previews$scheme/frame-0030.png" 1170x500+0+1035 "AudioButton_Previews$scheme-pulse" \
       "$work/pulse$scheme.png"
  tiles+=("$work/pulse$scheme.png")
done

montage "${tiles[@]}" -tile 2x -geometry +8+6 -background "#9a9a9a" -depth 8 "$root/docs/images/theme.png"
echo "$root/docs/images/theme.png"
