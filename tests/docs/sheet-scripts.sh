#!/usr/bin/env bash
# Runs each docs/images/make-*-sheet.sh with a PATH that has bash and dirname alone, as on a machine
# without ImageMagick, and a build folder that does not exist: each must end with status 1, naming
# the package to install, before it looks for a program to run.
#   sheet-scripts.sh SOURCE
set -euo pipefail
source_dir=$1
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
for tool in bash dirname; do ln -s "$(command -v "$tool")" "$bin/$tool"; done

failures=""
count=0
for script in "$source_dir"/docs/images/make-*-sheet.sh; do
  status=0
  out=$(PATH="$bin" "$script" "$bin/no-build" 2>&1) || status=$?
  if [ "$status" != 1 ] || ! grep -qF "apt-get install imagemagick" <<<"$out"; then
    failures+="$(basename "$script") without ImageMagick ended with status $status:"$'\n'"$out"$'\n'
  fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no make-*-sheet.sh in $source_dir/docs/images" >&2; exit 1; }
[ -z "$failures" ] || { printf '%s' "$failures" >&2; exit 1; }
echo "$count sheet scripts name ImageMagick when it is missing"
