#!/usr/bin/env bash
# Composes docs/images/contents.png from the gallery: the nine contents' previews, light beside dark
# (stills at scale 3, at their poster times), each cut to the part of the screen the contents use. Needs a
# release build and ImageMagick (montage, convert).
#   docs/images/make-contents-sheet.sh [build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/docs/images/needs-imagemagick.sh"
gallery=${1:-$root/build/release}/apps/gallery/gallery
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

contents=(AlertPositioningContent AlertPosingContent BannerTiltContent AlertLevelingContent
          AlertPositioningPrepareContent AlertPosingPrepareContent AlertRecordingPrepareContent
          CameraPermissionBanner UnsupportedDeviceAlert)
args=()
for c in "${contents[@]}"; do args+=(--screen "${c}_Previews" --screen "${c}_Previews-dark"); done
"$gallery" "${args[@]}" "$work/stills" >/dev/null

tiles=()
for c in "${contents[@]}"; do
  for scheme in "" "-dark"; do
    label="$c${scheme:+, dark}"
    convert "$work/stills/${c}_Previews$scheme.png" -crop 1170x2200+0+166 +repage -resize 29% \
            -bordercolor "#9a9a9a" -border 1 "$work/t.png"
    montage -label "$label" "$work/t.png" -geometry +0+0 -font DejaVu-Sans -pointsize 14 -background "#9a9a9a" \
            "$work/$c$scheme.png"
    tiles+=("$work/$c$scheme.png")
  done
done
montage "${tiles[@]}" -tile 6x -geometry +2+2 -background "#9a9a9a" -depth 8 "$root/docs/images/contents.png"
echo "$root/docs/images/contents.png"
