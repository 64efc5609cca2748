#!/usr/bin/env bash
# The installed package as a host developer meets it. Each step is a CTest test (tests/install):
#   installed-package.sh install SOURCE BUILD WORK     installs BUILD into "WORK/installed prefix",
#                                                     moves it to "WORK/moved prefix" and checks the
#                                                     libraries
#   installed-package.sh hosts SOURCE WORK             builds docs/host.md's host against the moved
#                                                     prefix, through CMake and pkg-config, and runs it
#   installed-package.sh headers SOURCE WORK HEADER... compiles each installed header alone
#   installed-package.sh shared SOURCE BUILD WORK SETTINGS...
#                                                     builds the package alone as shared libraries in
#                                                     BUILD (CMake SETTINGS as the tested build's), then
#                                                     installs, moves and hosts as above
# The hosts see no pkg-config file but the package's own: they need nothing else of the dependencies.
set -euo pipefail
step=$1
source_dir=$2
shift 2

fail() { echo "$*" >&2; exit 1; }

version=$(sed -n 's/^#define OVRIX_VERSION_STRING "\(.*\)"$/\1/p' "$source_dir/Analytics/Version.hpp")

# A host may build with g++ or clang (scripts/setup --tests installs it): each present is used.
compilers=()
for compiler in g++ clang++; do
  if command -v "$compiler" >/dev/null; then compilers+=("$compiler"); else echo "no $compiler here: not tried"; fi
done

install_and_move() {  # install_and_move BUILD WORK
  local build=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work"
  cmake --install "$build" --prefix "$work/installed prefix" >/dev/null
  mv "$work/installed prefix" "$work/moved prefix"
  # Nothing installed may name the place it was installed into.
  if grep -rIl -- "$work/installed prefix" "$work/moved prefix"; then
    fail "these installed files name the prefix they were installed into"
  fi
}

# The installed libraries hold the framework and the simulated phone, and nothing made for tests: no
# library defines a class of testing/ (named as its headers are), and the framework's defines nothing
# of the simulated phone, which is a library of its own.
check_libraries() {  # check_libraries PREFIX
  local lib="$1/lib" library symbols found names
  names=$(find "$source_dir/testing" -name '*.hpp' -printf '%f\n' | sed 's/\.hpp$//' | sort -u | paste -sd '|')
  [ -n "$names" ] || fail "no headers found in $source_dir/testing"
  for name in OvrixKit OvrixKitSimulator; do
    library=$(find "$lib" -maxdepth 1 \( -name "lib$name.a" -o -name "lib$name.so.*.*.*" \) | head -1)
    [ -n "$library" ] || fail "no library $name installed in $lib"
    case "$library" in
      *.so.*) symbols=$(nm -D -C --defined-only "$library") ;;
      *) symbols=$(nm -C --defined-only "$library" 2>/dev/null) ;;
    esac
    found=$(grep -oE "[[:alnum:]_:]*::($names)::" <<<"$symbols" | sed 's/::$//' | sort -u || true)
    [ -z "$found" ] || fail "$(basename "$library") defines what only tests use:"$'\n'"$found"
    if [ "$name" = OvrixKit ]; then
      found=$(grep -oE " platform::sim::[[:alnum:]_]+" <<<"$symbols" | sort -u || true)
      [ -z "$found" ] || fail "$(basename "$library") defines the simulated phone's:"$'\n'"$found"
    else
      grep -qE " platform::sim::SimulatedWorld::SimulatedWorld\(" <<<"$symbols" ||
        fail "$(basename "$library") does not define the simulated phone"
    fi
  done
}

# The shared libraries export the API alone: nothing of the JSON library, and no symbol of the project
# whose class or function the installed headers do not name, but the errors a host may catch
# (platform::Error's kin, named ...Error) and, from the framework's, what the simulated phone's library
# uses of it. Instances of the standard library's templates over the API's types stay, as they must.
check_exports() {  # check_exports PREFIX
  local lib="$1/lib" library simulator words allowed symbols found
  keys() {
    sed -E 's/^((typeinfo name|typeinfo|vtable|VTT|guard variable|construction vtable) for |(non-virtual |virtual |covariant return )thunk to )//' |
      grep -oE '^(platform|ovrix)(::[a-z_]+)*::[A-Za-z_][A-Za-z0-9_]*' | sed 's/.*:://' | sort -u || true
  }
  words=$(find "$1/include" -name '*.hpp' -exec sed 's://.*$::' {} + | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | sort -u)
  simulator=$(find "$lib" -maxdepth 1 -name 'libOvrixKitSimulator.so.*.*.*')
  for library in "$lib"/libOvrixKit.so.*.*.* "$simulator"; do
    symbols=$(nm -D -C --defined-only "$library" | cut -d' ' -f3-)
    found=$(grep -F nlohmann <<<"$symbols" | head -5 || true)
    [ -z "$found" ] || fail "$(basename "$library") exports the JSON library's:"$'\n'"$found"
    allowed=$words
    if [ "$library" != "$simulator" ]; then
      allowed=$(sort -u <<<"$words"$'\n'"$(nm -D -C --undefined-only "$simulator" | sed -E 's/^ *[a-zA-Z] //' | keys)")
    fi
    found=$(comm -23 <(keys <<<"$symbols" | grep -v 'Error$') <(echo "$allowed"))
    [ -z "$found" ] || fail "$(basename "$library") exports what no installed header names:"$'\n'"$found"
  done
}

# Every block of docs/host.md fenced as ```<language> <file> goes, in order, to DIR/<file>.
extract_host() {  # extract_host DIR
  rm -rf "$1"
  mkdir -p "$1"
  awk -v dir="$1" '
    /^```[A-Za-z+]+ [^ ]+$/ { split($0, fence, " "); file = dir "/" fence[2]; next }
    /^```/ { file = ""; next }
    file != "" { print > file }
  ' "$source_dir/docs/host.md"
  for file in host.cpp CMakeLists.txt Makefile; do
    [ -s "$1/$file" ] || fail "docs/host.md has no $file"
  done
}

expect() {  # expect OUTPUT LINE
  grep -qxF -- "$2" <<<"$1" || fail "expected the line \"$2\" in:"$'\n'"$1"
}

run_host() {  # run_host PROGRAM RESOURCES: headless, a whole scan with its resources from there
  local program=$1 resources=$2 run out archive
  run="$(dirname "$program")/run"
  rm -rf "$run"
  mkdir -p "$run/documents"
  out=$(cd "$run" && OVRIX_DOCUMENTS_DIR="$run/documents" "$program" --headless) ||
    fail "$program --headless made no archive:"$'\n'"$out"
  expect "$out" "OvrixKit $version, resources in $resources"
  expect "$out" "pressed \"Level my phone\""
  expect "$out" "status: recording"
  [ -s "$run/flow.png" ] || fail "$program saved no picture of the flow"
  # The archive the delegate received is all that is left in the documents folder.
  archive=$(sed -n 's/^archive: //p' <<<"$out")
  [ -n "$archive" ] && [ "$(dirname "$archive")" = "$run/documents" ] || fail "$program reported no archive:"$'\n'"$out"
  [ "$(ls -A "$run/documents")" = "$(basename "$archive")" ] || fail "$program left: $(ls -A "$run/documents")"
  unzip -tq "$archive" >/dev/null || fail "$archive is not a sound archive"
}

hosts() {  # hosts WORK: the host built through find_package and through pkg-config, by each compiler
  local work=$1 prefix="$1/moved prefix" compiler resources
  export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
  unset PKG_CONFIG_PATH
  extract_host "$work/host"
  resources="$(realpath "$prefix")/share/OvrixKit/resources"
  for compiler in "${compilers[@]}"; do
    cmake -S "$work/host" -B "$work/host/cmake-build-$compiler" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
    cmake --build "$work/host/cmake-build-$compiler" >/dev/null
    run_host "$work/host/cmake-build-$compiler/host" "$resources"
    make -s -C "$work/host" -B CXX="$compiler" host >/dev/null
    mv "$work/host/host" "$work/host/host-$compiler"
    run_host "$work/host/host-$compiler" "$resources"
  done
  # The environment still comes first.
  ln -sfn "$resources" "$work/elsewhere"
  OVRIX_RESOURCES_DIR="$work/elsewhere" run_host "$work/host/host-${compilers[0]}" "$work/elsewhere"
}

case "$step" in
  install)
    install_and_move "$1" "$2"
    check_libraries "$2/moved prefix"
    ;;
  hosts)
    hosts "$1"
    echo "the host of docs/host.md ran, built through find_package and pkg-config by ${compilers[*]}"
    ;;
  headers)
    include="$1/moved prefix/include/OvrixKit"
    shift
    failures=""
    for header in "$@"; do
      # A dependency's header in a folder of its own (<nlohmann/json.hpp>) would compile here without
      # a flag, yet needs its -dev package: only the system's <sys/...> may be included from a folder.
      foreign=$(grep -hE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*/' "$include/$header" | grep -v '<sys/' || true)
      [ -z "$foreign" ] || failures+="$header includes another library's header: $foreign"$'\n'
      for compiler in "${compilers[@]}"; do
        flags=()
        [ "$compiler" = g++ ] && flags=(--param=ggc-min-expand=100 --param=ggc-min-heapsize=524288)
        errors=$(printf '#include "%s"\n' "$header" |
          "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -DOVRIX_RESOURCES_FOLDER='"/r"' \
            "${flags[@]}" -I "$include" -x c++ - 2>&1) ||
          failures+="$header does not compile alone with $compiler:"$'\n'"$errors"$'\n'
      done
    done
    [ -z "$failures" ] || fail "$failures"
    echo "$# installed headers compile alone with ${compilers[*]}"
    ;;
  shared)
    build=$1 work=$2
    shift 2
    cmake -S "$source_dir" -B "$build" -G Ninja -DBUILD_SHARED_LIBS=ON -DOVRIX_FRAMEWORK_ONLY=ON -DOVRIX_SANITIZE= "$@" \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
    cmake --build "$build" --parallel 2 >/dev/null
    install_and_move "$build" "$work"
    for name in OvrixKit OvrixKitSimulator; do
      soname="lib$name.so.${version%.*}"
      readelf -d "$work/moved prefix/lib/lib$name.so.$version" | grep -qF "Library soname: [$soname]" ||
        fail "lib$name.so.$version has not the soname $soname"
    done
    [ -z "$(find "$work/moved prefix/lib" -name '*.a')" ] || fail "the shared package installed a static library"
    check_libraries "$work/moved prefix"
    check_exports "$work/moved prefix"
    hosts "$work"
    for program in "$work/host/cmake-build-"*/host "$work/host/host-"*; do
      for name in OvrixKit OvrixKitSimulator; do
        soname="lib$name.so.${version%.*}"
        readelf -d "$program" | grep -qF "Shared library: [$soname]" || fail "$program does not use $soname"
      done
    done
    echo "the package built alone as shared libraries, exporting its API; the host of docs/host.md ran against them, built by ${compilers[*]}"
    ;;
  *)
    fail "installed-package.sh: unknown step $step"
    ;;
esac
