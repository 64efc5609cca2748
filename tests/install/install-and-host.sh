#!/usr/bin/env bash
# Installs the framework from a build into a prefix of its own and builds a host application against
# it out of tree, once with find_package(OvrixKit) and once with pkg-config, then runs each headless:
# the flow must start and the framework must read its resources from the installed package.
#   install-and-host.sh SOURCE_DIR BUILD_DIR WORK_DIR [EXTRA_FLAGS]
# EXTRA_FLAGS (the build's sanitizer flags) are given to the host's compiler and linker.
set -euo pipefail
source_dir=$1
build_dir=$2
work=$3
flags=${4:-}
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

expect() {  # expect OUTPUT TEXT
  if ! grep -qxF -- "$2" <<<"$1"; then
    echo "expected the line \"$2\" in:"; echo "$1"; exit 1
  fi
}
check_host() {  # check_host PROGRAM
  local out
  out=$(cd "$work" && "$1")
  expect "$out" "status: leveling"
  expect "$out" "resources: $prefix/share/OvrixKit/resources"
  expect "$out" "text: Level my phone"
}

cmake -S "$source_dir/tests/install/host" -B "$work/host" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/host" >/dev/null
check_host "$work/host/host"

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
pkg-config --exists OvrixKit
# shellcheck disable=SC2046,SC2086
g++ $flags "$source_dir/tests/install/host/main.cpp" -o "$work/host-pkg-config" $(pkg-config --cflags --libs OvrixKit)
check_host "$work/host-pkg-config"
echo "installed package: find_package and pkg-config hosts ran"
