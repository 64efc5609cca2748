# Sourced by the make-*-sheet.sh scripts before any work: they compose with ImageMagick, which
# scripts/setup leaves out (nothing else uses it, and CI makes no pictures).
for tool in convert montage; do
  if ! command -v "$tool" >/dev/null; then
    echo "${0##*/} needs ImageMagick's $tool, which is not installed: apt-get install imagemagick" >&2
    exit 1
  fi
done
