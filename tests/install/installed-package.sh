#!/usr/bin/env bash
# The installed package as a host developer meets it. Each step is a CTest test (tests/install); none
# builds the framework but a project adding the tree with a compiler the tested build did not use: the
# tested build made both packages, the static one and the shared one.
#   installed-package.sh install SOURCE BUILD WORK      installs BUILD into "WORK/installed prefix",
#                                                      moves it to "WORK/moved prefix" and checks the
#                                                      libraries and the CMake package
#   installed-package.sh shared SOURCE BUILD WORK       the same with the shared libraries that BUILD
#                                                      (the tested build's tests/install/shared) installs,
#                                                      and their sonames and exports
#   installed-package.sh host SOURCE WORK WAY COMPILER  builds docs/host.md's host against the moved
#                                                      prefix through WAY (cmake, make) by COMPILER and
#                                                      runs a whole scan (the static package's, by make
#                                                      and g++, also the scans that end otherwise)
#   installed-package.sh moved-host SOURCE WORK         builds docs/host.md's host against a copy of the
#                                                      moved prefix, moves that copy and runs the host
#                                                      with what docs/host.md says it then needs
#   installed-package.sh small-hosts SOURCE WORK        builds the small hosts of tests/install/hosts
#                                                      through CMake and the plain pkg-config form, and
#                                                      runs them
#   installed-package.sh headers SOURCE WORK COMPILER   compiles each installed header alone
#   installed-package.sh subdirectory SOURCE WORK FORM COMPILER TESTED HOST
#                                                      configures docs/host.md's project that adds SOURCE
#                                                      (FORM: subdirectory, fetchcontent, its folder
#                                                      there) by COMPILER, with the build type
#                                                      docs/host.md gives it; when that is TESTED,
#                                                      the tested build's compiler, compiles its host's
#                                                      source and runs HOST, the same host built in the
#                                                      tested build, else builds the framework and the
#                                                      host there and runs that host
#   installed-package.sh extract SOURCE DIR             writes docs/host.md's host into DIR
# The hosts see no pkg-config file but the package's own: they need nothing else of the dependencies.
# A step for a compiler that is not here is skipped (exit status 77).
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
present() {  # present COMPILER: or the step is skipped
  command -v "$1" >/dev/null || { echo "no $1 here: not tried"; exit 77; }
}

# The pkg-config form includes the headers with -I: the host's warnings, conversions and shadowed
# names among them, are theirs too.
warnings=(-Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Werror)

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
# whose class or function the installed headers do not name, but, from the framework's, what the
# simulated phone's library uses of it. Instances of the standard library's templates over the API's
# types stay, as they must. Each error a library makes a TypedError over (whose vtable, type_info and
# name are exported with the template) is one a host can catch by type, its header installed, or one
# docs/install.md names among those no installed header declares ("Only the API is exported."), which
# lists no other and counts their symbols.
check_exports() {  # check_exports PREFIX
  local lib="$1/lib" library simulator words allowed symbols found paragraph listed errors error undeclared=""
  keys() {
    sed -E 's/^((typeinfo name|typeinfo|vtable|VTT|guard variable|construction vtable) for |(non-virtual |virtual |covariant return )thunk to )//' |
      grep -oE '^(platform|ovrix)(::[a-z_]+)*::[A-Za-z_][A-Za-z0-9_]*' | sed 's/.*:://' | sort -u || true
  }
  paragraph=$(awk '/^- \*\*/ { on = /^- \*\*Only the API is exported\.\*\*/ } on' "$source_dir/docs/install.md" |
    tr '\n' ' ' | tr -s ' ')
  [ -n "$paragraph" ] || fail "docs/install.md has no paragraph \"Only the API is exported.\""
  listed=$(grep -oE '`(platform|ovrix)(::[A-Za-z_][A-Za-z0-9_]*)*::[A-Za-z_][A-Za-z0-9_]*Error`' <<<"$paragraph" |
    tr -d '`' | sort -u || true)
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
    found=$(comm -23 <(keys <<<"$symbols") <(echo "$allowed"))
    [ -z "$found" ] || fail "$(basename "$library") exports what no installed header names:"$'\n'"$found"
    # Declared by an installed header: its enumeration or class, inside its namespace.
    errors=$(grep -oE 'TypedError<[^<>]+>' <<<"$symbols" | sed -E 's/^TypedError<(.*)>$/\1/' | sort -u || true)
    for error in $errors; do
      if grep -lrZE "^[[:space:]]*(enum( class| struct)?|class|struct)( OVRIX_API)? ${error##*::}([[:space:]]*[:{]|$)" \
           --include='*.hpp' "$1/include" | xargs -0r grep -lqE "^namespace ${error%::*} \{"; then
        if grep -qxF "$error" <<<"$listed"; then
          fail "docs/install.md lists $error among the errors no installed header declares; one does"
        fi
      elif grep -qxF "$error" <<<"$listed"; then
        undeclared+="$error"$'\n'
      else
        fail "$(basename "$library") exports platform::TypedError<$error>, but no installed header declares $error" \
          "and docs/install.md (\"Only the API is exported.\") does not list it"
      fi
    done
  done
  found=$(comm -23 <(echo "$listed") <(sort -u <<<"$undeclared" | sed '/^$/d'))
  [ -z "$found" ] || fail "docs/install.md lists errors no library makes a TypedError over:"$'\n'"$found"
  # The counts docs/install.md gives, counted as it says.
  local name said counted text
  said=$(grep -oE 'the [0-9,]+ symbols of the' <<<"$paragraph" | grep -oE '[0-9,]+' | tr -d , || true)
  counted=$(for library in "$lib"/libOvrixKit.so.*.*.* "$simulator"; do nm -DC --defined-only "$library"; done |
    grep -cF -f <(sed '/^$/d; s/.*/TypedError<&>/' <<<"$undeclared") || true)
  [ -n "$said" ] || fail "docs/install.md gives no count of the symbols of the errors no installed header declares"
  [ "$said" = "$counted" ] ||
    fail "docs/install.md says the errors no installed header declares have $said symbols; the libraries export $counted"
  text=$(tr '\n' ' ' <"$source_dir/docs/install.md" | tr -s ' ')
  for name in OvrixKit OvrixKitSimulator; do
    library=$(find "$lib" -maxdepth 1 -name "lib$name.so.*.*.*")
    said=$(grep -oE "\`lib$name\.so\` (exports )?[0-9,]+" "$source_dir/docs/install.md" | grep -oE '[0-9,]+$' | tr -d ,)
    [ -n "$said" ] || fail "docs/install.md gives no count of what lib$name.so exports"
    counted=$(nm -D --defined-only "$library" | wc -l)
    [ "$said" = "$counted" ] || fail "docs/install.md says lib$name.so exports $said symbols; it exports $counted"
    # What makes glibc keep the library once loaded ("Loaded for good").
    said=$(grep -oE "\`lib$name\.so\` defines [0-9,]+ GNU-unique symbols" <<<"$text" | grep -oE '[0-9,]+' | tr -d , || true)
    counted=$(nm -D --defined-only "$library" | grep -c ' u ' || true)
    [ "$said" = "$counted" ] ||
      fail "docs/install.md says lib$name.so defines ${said:-no count of} GNU-unique symbols; it defines $counted"
  done
}

# The headers docs/install.md counts ("Only the API is installed."), counted as it says: those
# installed, those in the framework's and the platform's folders, and the tree's, the tests',
# programs', benchmarks' and testing/'s included (the checkout's files, less what git ignores: a
# build folder's).
check_header_counts() {  # check_header_counts PREFIX
  local paragraph said counted
  paragraph=$(awk '/^- \*\*/ { on = /^- \*\*Only the API is installed\.\*\*/ } on' "$source_dir/docs/install.md" |
    tr '\n' ' ' | tr -s ' ')
  said=$(sed -nE "s/.*installs what they reach: ([0-9,]+) headers, of the ([0-9,]+) in the framework's.* of the tree's ([0-9,]+) with.*/\1 \2 \3/p" \
    <<<"$paragraph" | tr -d ,)
  [ -n "$said" ] || fail "docs/install.md (\"Only the API is installed.\") gives no counts of the headers"
  git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 ||
    fail "$source_dir is not a git checkout: the tree's headers cannot be told from a build's"
  checkout_headers() { git -C "$source_dir" ls-files --cached --others --exclude-standard -- "$@" | wc -l; }
  counted="$(find "$1/include" -name '*.hpp' | wc -l) $(checkout_headers {platform,core,ui,Zip,Analytics,Shared}/'*.hpp') $(checkout_headers '*.hpp' '*.h')"
  [ "$said" = "$counted" ] ||
    fail "docs/install.md counts the headers installed, the framework's and the tree's as $said; they are $counted"
}

# A process never unloads the shared library (docs/install.md, "Loaded for good"): a host's dlclose of a
# plug-in that linked it leaves it mapped. The plug-in whose load brought it in stays mapped too when
# it defines ovrix_resources_folder, as a build with the package's flags does: the library's weak
# reference was bound to it. A later plug-in, and one built without those flags, is unmapped, which
# shows that the host would see an unmapping.
check_loaded_for_good() {  # check_loaded_for_good WORK
  local dir="$1/plugins" compiler=${compilers[0]} flags out
  rm -rf "$dir"
  mkdir -p "$dir"
  # The flags as a shell splits them: a prefix without a space.
  ln -sfn "$1/moved prefix" "$dir/prefix"
  use_package_pkg_config "$dir/prefix"
  read -ra flags <<<"$(pkg-config --cflags --libs OvrixKit)"
  "$compiler" -std=c++20 "${warnings[@]}" "$source_dir/tests/install/plugin/loader.cpp" -o "$dir/loader" -ldl
  "$compiler" -std=c++20 "${warnings[@]}" -shared -fPIC "$source_dir/tests/install/plugin/plugin.cpp" \
    -o "$dir/first.so" "${flags[@]}"
  cp "$dir/first.so" "$dir/later.so"
  "$compiler" -std=c++20 "${warnings[@]}" -shared -fPIC "$source_dir/tests/install/plugin/plugin.cpp" \
    -o "$dir/unnamed.so" "${flags[@]}" -UOVRIX_PACKAGE_FOLDER
  out=$("$dir/loader" "$dir/first.so" "$dir/later.so" 2>&1) || fail "the loader failed:"$'\n'"$out"
  expect "$out" "first.so closed: first.so mapped, libOvrixKit mapped"
  expect "$out" "later.so closed: later.so unmapped, libOvrixKit mapped"
  out=$("$dir/loader" "$dir/unnamed.so" 2>&1) || fail "the loader failed:"$'\n'"$out"
  expect "$out" "unnamed.so closed: unnamed.so unmapped, libOvrixKit mapped"
}

# Every block of docs/host.md fenced as ```<language> <file> goes, in order, to DIR/<file>.
extract_host() {  # extract_host DIR
  rm -rf "$1"
  mkdir -p "$1"
  awk -v dir="$1" '
    /^```[A-Za-z+]+ [^ ]+$/ {
      split($0, fence, " "); file = dir "/" fence[2]
      folder = file; sub(/\/[^\/]*$/, "", folder); system("mkdir -p \"" folder "\"")
      next
    }
    /^```/ { file = ""; next }
    file != "" { print > file }
  ' "$source_dir/docs/host.md"
  for file in host.cpp CMakeLists.txt Makefile subdirectory/CMakeLists.txt fetchcontent/CMakeLists.txt \
    build-with-tree.sh moved.sh; do
    [ -s "$1/$file" ] || fail "docs/host.md has no $file"
  done
}

expect() {  # expect OUTPUT LINE
  grep -qxF -- "$2" <<<"$1" || fail "expected the line \"$2\" in:"$'\n'"$1"
}

# Each run below is made in a folder of the calling test's own (FOLDER): tests that run the same
# program at once (the tested build's host) would otherwise share its documents.

# Without a display the host names its resources, says it has no window and what to do instead, and
# ends with status 2, never an abort.
run_without_display() {  # run_without_display PROGRAM RESOURCES FOLDER
  local program=$1 resources=$2 run out status=0
  run="$3/run-without-display"
  rm -rf "$run"
  mkdir -p "$run/documents"
  out=$(cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER OVRIX_DOCUMENTS_DIR="$run/documents" \
        "$program" 2>&1) || status=$?
  [ "$status" = 2 ] && grep -qF -- "--headless" <<<"$out" ||
    fail "$program without a display ended with status $status:"$'\n'"$out"
  expect "$out" "OvrixKit $version, resources in $resources"
}

# With no resources where it looks (an empty OVRIX_RESOURCES_DIR here; a package moved after the host
# was built likewise), the host names the scene it cannot read and ends with status 2, never an abort.
run_without_resources() {  # run_without_resources PROGRAM FOLDER
  local program=$1 run out status=0
  run="$2/run-without-resources"
  rm -rf "$run"
  mkdir -p "$run/documents" "$run/resources"
  out=$(cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER OVRIX_RESOURCES_DIR="$run/resources" \
        OVRIX_DOCUMENTS_DIR="$run/documents" "$program" 2>&1) || status=$?
  [ "$status" = 2 ] && grep -qF -- "$run/resources/scenes/guided-capture.json" <<<"$out" ||
    fail "$program without its resources ended with status $status:"$'\n'"$out"
}

# The host's own time limit, two minutes on an idle machine, stretched as the tests' are for how busy
# the machine is (docs/conventions.md, "Time limits").
host_seconds() {
  awk -v scale="$("$source_dir/scripts/time-scale")" 'BEGIN { printf "%d\n", 120 * scale + 0.999 }'
}

run_host() {  # run_host PROGRAM RESOURCES FOLDER: headless, a whole scan with its resources from there
  local program=$1 resources=$2 run out archive seconds
  run_without_display "$program" "$resources" "$3"
  run_without_resources "$program" "$3"
  run="$3/run"
  rm -rf "$run"
  mkdir -p "$run/documents"
  seconds=$(host_seconds)
  out=$(cd "$run" && OVRIX_DOCUMENTS_DIR="$run/documents" "$program" --headless "$seconds") ||
    fail "$program --headless $seconds made no archive:"$'\n'"$out"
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

# What ends a headless scan otherwise: the host says how it ended and ends with the status docs/host.md
# gives, never by std::terminate; nothing of the recording is left in the documents folder (below).
ended_cleanly() {  # ended_cleanly PROGRAM RUN OUTPUT STATUS EXPECTED
  local program=$1 run=$2 out=$3 status=$4 expected=$5
  [ "$status" = "$expected" ] && ! grep -qF "terminate called" <<<"$out" ||
    fail "$program in $run ended with status $status, not $expected:"$'\n'"$out"
}

# Closed by SIGNAL while recording: status 128 + the signal's number, the signal named, nothing
# recorded left (ended where it stood, the host would leave the recording for the next start). A
# shell starts a script's background jobs with SIGINT ignored, which the host keeps ignored: the run
# here gets it at its default.
run_signalled() {  # run_signalled PROGRAM FOLDER SIGNAL
  local program=$1 signal=$3 run pid status=0 seconds
  seconds=$(host_seconds)
  run="$2/run-sig$signal"
  rm -rf "$run"
  mkdir -p "$run/documents"
  (cd "$run" && OVRIX_DOCUMENTS_DIR="$run/documents" exec env --default-signal="$signal" "$program" --headless "$seconds" \
    >"$run/out" 2>&1) &
  pid=$!
  # Once a frame is on disk; the host ends on its own when it never records, after its time limit.
  until compgen -G "$run/documents/recording_*/frame_*" >/dev/null; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  # Signalled only while it records: one that ended by itself may have been waited for by the shell
  # already, and its process number be another's.
  if compgen -G "$run/documents/recording_*/frame_*" >/dev/null; then kill -s "$signal" "$pid" 2>/dev/null || true; fi
  wait "$pid" || status=$?
  ended_cleanly "$program" "$run" "$(cat "$run/out")" "$status" $((128 + $(kill -l "$signal")))
  [ -z "$(ls -A "$run/documents")" ] ||
    fail "$program, closed by SIG$signal while recording, left: $(ls -A "$run/documents")"
  grep -qE "^closed by signal $(kill -l "$signal") " "$run/out" ||
    fail "$program did not say SIG$signal closed it:"$'\n'"$(cat "$run/out")"
}

# Runs ARGUMENTS (the host and its arguments) in RUN, with its documents there and its output in
# RUN/out as it comes, and ACTION, given the host's process, once the host has printed LINE. Prints
# the host's status.
run_acting_on_line() {  # run_acting_on_line RUN LINE ACTION ARGUMENTS...
  local run=$1 line=$2 action=$3 pid printed acted="" status=0
  shift 3
  mkfifo "$run/lines"
  (cd "$run" && OVRIX_DOCUMENTS_DIR="$run/documents" exec "$@" >"$run/lines" 2>&1) &
  pid=$!
  while IFS= read -r printed; do
    printf '%s\n' "$printed" >>"$run/out"
    if [ -z "$acted" ] && [ "$printed" = "$line" ]; then
      "$action" "$pid"
      acted=1
    fi
  done <"$run/lines"
  wait "$pid" || status=$?
  echo "$status"
}

terminate() { kill -s TERM "$1" 2>/dev/null || true; }

# Closed by SIGTERM while its recording is packed: that packing is finished, and the host says where
# the archive it left is, the one file in the documents folder, though the controller and its
# delegate had gone. Packing is quick: the signal is sent the moment the host prints the state.
run_signalled_while_packing() {  # run_signalled_while_packing PROGRAM FOLDER
  local program=$1 run out archive status seconds
  seconds=$(host_seconds)
  run="$2/run-sigTERM-while-packing"
  rm -rf "$run"
  mkdir -p "$run/documents"
  status=$(run_acting_on_line "$run" "status: processing" terminate "$program" --headless "$seconds")
  out=$(cat "$run/out")
  ended_cleanly "$program" "$run" "$out" "$status" 143
  grep -qE "^closed by signal $(kill -l TERM) " <<<"$out" || fail "$program did not say SIGTERM closed it:"$'\n'"$out"
  archive=$(sed -n 's/^archive: //p' <<<"$out")
  [ -n "$archive" ] && [ "$(wc -l <<<"$archive")" = 1 ] && [ "$(dirname "$archive")" = "$run/documents" ] ||
    fail "$program, closed by SIGTERM while packing, did not say once where its archive is:"$'\n'"$out"
  [ "$(ls -A "$run/documents")" = "$(basename "$archive")" ] ||
    fail "$program, closed by SIGTERM while packing, said $archive and left: $(ls -A "$run/documents")"
  unzip -tq "$archive" >/dev/null || fail "$archive is not a sound archive"
}

# Headless with too little time for a scan: the host says so, and ends with status 1, nothing left.
run_out_of_time() {  # run_out_of_time PROGRAM FOLDER
  local program=$1 run out status=0
  run="$2/run-out-of-time"
  rm -rf "$run"
  mkdir -p "$run/documents"
  out=$(cd "$run" && OVRIX_DOCUMENTS_DIR="$run/documents" "$program" --headless 3 2>&1) || status=$?
  ended_cleanly "$program" "$run" "$out" "$status" 1
  expect "$out" "no archive: the scan did not finish within 3 s"
  [ -z "$(ls -A "$run/documents")" ] || fail "$program, out of time, left: $(ls -A "$run/documents")"
}

# An X server of the run's own (Xvfb), started: its display number in RUN/display, its process in
# RUN/server.
start_x_server() {  # start_x_server RUN
  local run=$1 server
  # Never reset: a server whose last client leaves resets, and closes the connections being set up
  # meanwhile, which the host would take for a display that cannot be opened.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 640x1024x24 3>"$run/display" 2>/dev/null &
  server=$!
  echo "$server" >"$run/server"
  until [ -s "$run/display" ]; do
    kill -0 "$server" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
  done
}

# In a window on an X server of the test's own, which ends once the flow is on screen: the window is
# closed, and the host says so and ends with status 1, nothing left.
run_window_server_ended() {  # run_window_server_ended PROGRAM FOLDER
  local program=$1 run out status server
  command -v Xvfb >/dev/null || { echo "no Xvfb here: a window's end not tried"; return 0; }
  run="$2/run-window-server-ended"
  rm -rf "$run"
  mkdir -p "$run/documents"
  start_x_server "$run"
  server=$(cat "$run/server")
  end_server() { kill "$server" 2>/dev/null || true; }
  status=$(run_acting_on_line "$run" "status: idle" end_server \
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$(cat "$run/display")" "$program")
  # Ended by the action, and ended here only when the host never got that far: once ended, the shell
  # waits for it by itself, and its process number may be another's.
  grep -qxF "status: idle" "$run/out" || end_server
  wait "$server" 2>/dev/null || true
  out=$(cat "$run/out")
  ended_cleanly "$program" "$run" "$out" "$status" 1
  expect "$out" "no archive: the window was closed"
  [ -z "$(ls -A "$run/documents")" ] || fail "$program, its window closed, left: $(ls -A "$run/documents")"
}

# In a window on an X server of the test's own, SDL gives the window no surface once the flow is on
# it (a library preloaded into the host, OVRIX_MOMENTS, makes it so from the host's first status): the
# scan could not go on, and the host says so with SDL's reason, not as a display to mend, and ends with
# status 1, nothing left.
run_window_surface_refused() {  # run_window_surface_refused PROGRAM FOLDER
  local program=$1 run out status server
  command -v Xvfb >/dev/null || { echo "no Xvfb here: a surface refused not tried"; return 0; }
  [ -f "${OVRIX_MOMENTS:-}" ] || { echo "no library to refuse a surface: not tried"; return 0; }
  run="$2/run-window-surface-refused"
  rm -rf "$run"
  mkdir -p "$run/documents"
  start_x_server "$run"
  server=$(cat "$run/server")
  out=$(cd "$run" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$(cat "$run/display")" OVRIX_DOCUMENTS_DIR="$run/documents" \
    LD_PRELOAD="$OVRIX_MOMENTS" OVRIX_AFTER_LINE="status: idle" OVRIX_REFUSE_SURFACE_AFTER_LINE="Couldn't create window surface" \
    "$program" 2>&1) || status=$?
  kill "$server" 2>/dev/null || true
  ended_cleanly "$program" "$run" "$out" "${status:-0}" 1
  grep -qF ": the scan could not go on: SDL gives the window no surface to draw into (Couldn't create window surface)" <<<"$out" ||
    fail "$program did not say why the scan could not go on:"$'\n'"$out"
  if grep -q -- "--headless" <<<"$out"; then fail "$program, its window shown, was told to run headless:"$'\n'"$out"; fi
  [ -z "$(ls -A "$run/documents")" ] || fail "$program, its window's surface refused, left: $(ls -A "$run/documents")"
}

# Run from a folder that is gone when it saves its picture: the scan's archive stands, the host says
# the picture could not be saved, and ends with status 0.
run_without_folder() {  # run_without_folder PROGRAM FOLDER
  local program=$1 run out archive status=0 seconds
  seconds=$(host_seconds)
  run="$2/run-without-folder"
  rm -rf "$run"
  mkdir -p "$run/documents" "$run/gone"
  out=$(cd "$run/gone" && rmdir "$run/gone" && OVRIX_DOCUMENTS_DIR="$run/documents" "$program" --headless "$seconds" 2>&1) ||
    status=$?
  ended_cleanly "$program" "$run" "$out" "$status" 0
  archive=$(sed -n 's/^archive: //p' <<<"$out")
  [ -n "$archive" ] && [ "$(ls -A "$run/documents")" = "$(basename "$archive")" ] ||
    fail "$program, its folder gone, left $(ls -A "$run/documents") in its documents folder:"$'\n'"$out"
  grep -qE "flow\.png.*could not be saved|could not be saved.*flow\.png" <<<"$out" ||
    fail "$program did not say that its picture could not be saved:"$'\n'"$out"
}

# Under a file-size limit that the capture outgrows (its pose metadata first, written as the packing
# begins): the scan fails, the host gives the cause and ends with status 1.
run_with_file_size_limit() {  # run_with_file_size_limit PROGRAM FOLDER
  local program=$1 run out status=0 seconds
  seconds=$(host_seconds)
  run="$2/run-file-size-limit"
  rm -rf "$run"
  mkdir -p "$run/documents"
  out=$(cd "$run" && ulimit -f 50 && OVRIX_DOCUMENTS_DIR="$run/documents" "$program" --headless "$seconds" 2>&1) || status=$?
  ended_cleanly "$program" "$run" "$out" "$status" 1
  grep -q "^the scan failed: .*File too large" <<<"$out" || fail "$program did not give the scan's failure:"$'\n'"$out"
  [ -z "$(ls -A "$run/documents")" ] || fail "$program, under a file-size limit, left: $(ls -A "$run/documents")"
}

# All at once, each a scan in real time of its own: a minute together.
run_host_endings() {  # run_host_endings PROGRAM FOLDER
  local pids=() pid failed=0
  run_signalled "$1" "$2" INT &
  pids+=($!)
  run_signalled "$1" "$2" TERM &
  pids+=($!)
  run_signalled_while_packing "$1" "$2" &
  pids+=($!)
  run_out_of_time "$1" "$2" &
  pids+=($!)
  run_window_server_ended "$1" "$2" &
  pids+=($!)
  run_window_surface_refused "$1" "$2" &
  pids+=($!)
  run_without_folder "$1" "$2" &
  pids+=($!)
  run_with_file_size_limit "$1" "$2" &
  pids+=($!)
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ "$failed" = 0 ]
}

# The shared libraries' hosts use their sonames.
uses_sonames() {  # uses_sonames PROGRAM
  local name soname
  for name in OvrixKit OvrixKitSimulator; do
    soname="lib$name.so.${version%.*}"
    readelf -d "$1" | grep -qF "Shared library: [$soname]" || fail "$1 does not use $soname"
  done
}

shared_package() {  # shared_package PREFIX: true when its libraries are shared
  [ -n "$(find "$1/lib" -maxdepth 1 -name 'libOvrixKit.so.*')" ]
}

# The package's own pkg-config files and nothing else.
use_package_pkg_config() {  # use_package_pkg_config PREFIX
  export PKG_CONFIG_LIBDIR="$1/lib/pkgconfig"
  unset PKG_CONFIG_PATH
}

case "$step" in
  install)
    install_and_move "$1" "$2"
    check_libraries "$2/moved prefix"
    check_header_counts "$2/moved prefix"
    # A component the package does not have is named in find_package's error.
    mkdir -p "$2/misspelt"
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(Misspelt LANGUAGES NONE)\nfind_package(OvrixKit REQUIRED COMPONENTS Simulater)\n' \
      >"$2/misspelt/CMakeLists.txt"
    if out=$(cmake -S "$2/misspelt" -B "$2/misspelt/build" -DCMAKE_PREFIX_PATH="$2/moved prefix" 2>&1); then
      fail "find_package(OvrixKit COMPONENTS Simulater) succeeded"
    fi
    grep -q "Simulater" <<<"$out" || fail "find_package's error does not name the component:"$'\n'"$out"
    ;;
  shared)
    build=$1 work=$2
    install_and_move "$build" "$work"
    for name in OvrixKit OvrixKitSimulator; do
      soname="lib$name.so.${version%.*}"
      readelf -d "$work/moved prefix/lib/lib$name.so.$version" | grep -qF "Library soname: [$soname]" ||
        fail "lib$name.so.$version has not the soname $soname"
    done
    [ -z "$(find "$work/moved prefix/lib" -name '*.a')" ] || fail "the shared package installed a static library"
    check_libraries "$work/moved prefix"
    check_exports "$work/moved prefix"
    check_loaded_for_good "$work"
    echo "the shared libraries installed, exporting their API, and loaded for good"
    ;;
  host)
    work=$1 way=$2 compiler=$3
    present "$compiler"
    prefix="$work/moved prefix"
    resources="$(realpath "$prefix")/share/OvrixKit/resources"
    use_package_pkg_config "$prefix"
    dir="$work/host-$way-$compiler"
    extract_host "$dir"
    case "$way" in
      cmake)
        cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
        cmake --build "$dir/build" >/dev/null
        program="$dir/build/host"
        ;;
      make)
        # A person's own flags on make's command line: the Makefile adds the package's to them.
        make -s -C "$dir" -B CXX="$compiler" CXXFLAGS="${warnings[*]}" host >/dev/null
        program="$dir/host"
        ;;
      *) fail "installed-package.sh: unknown way $way" ;;
    esac
    # The other endings of a scan with one host only, beside its whole scan.
    endings=""
    if [ "$way" = make ] && [ "$compiler" = g++ ] && ! shared_package "$prefix"; then
      run_host_endings "$program" "$dir" &
      endings=$!
    fi
    run_host "$program" "$resources" "$dir"
    [ -z "$endings" ] || wait "$endings" || fail "the host of docs/host.md did not end as it says (above)"
    if shared_package "$prefix"; then uses_sonames "$program"; fi
    if [ "$way" = make ] && [ "$compiler" = g++ ]; then
      # The environment still comes first.
      ln -sfn "$resources" "$dir/elsewhere"
      OVRIX_RESOURCES_DIR="$dir/elsewhere" run_without_display "$program" "$dir/elsewhere" "$dir"
    fi
    echo "the host of docs/host.md ran, built through $way by $compiler"
    ;;
  moved-host)
    # Built against a copy of the package, which then moves: the host names where the copy lay.
    work=$1
    present g++
    dir="$work/moved-host"
    rm -rf "$dir"
    mkdir -p "$dir"
    extract_host "$dir/source"
    cp -a "$work/moved prefix" "$dir/package"
    use_package_pkg_config "$dir/package"
    make -s -C "$dir/source" -B CXX=g++ CXXFLAGS="${warnings[*]}" host >/dev/null
    program="$dir/source/host"
    moved="$dir/package moved"
    mv "$dir/package" "$moved"
    # As it stands, a static host misses its resources and a shared one does not start.
    status=0
    out=$(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" 2>&1) || status=$?
    if shared_package "$moved"; then
      [ "$status" = 127 ] && grep -qF "error while loading shared libraries: libOvrixKit" <<<"$out" ||
        fail "$program, its shared libraries moved, ended with status $status:"$'\n'"$out"
    else
      [ "$status" = 2 ] && grep -qF "$dir/package/share/OvrixKit/resources/scenes/guided-capture.json" <<<"$out" ||
        fail "$program, its package moved, ended with status $status:"$'\n'"$out"
    fi
    # The settings docs/host.md gives for a package moved to /srv/ovrix, here where the copy lies now.
    settings=()
    while IFS= read -r setting; do
      value=${setting#*=}
      [[ "$value" = /srv/ovrix/* ]] || fail "docs/host.md's moved.sh sets a folder outside the moved package: $setting"
      settings+=("${setting%%=*}=$moved${value#/srv/ovrix}")
    done < <(sed -n 's/^export \([A-Z_][A-Z0-9_]*=[^ ]*\).*$/\1/p' "$dir/source/moved.sh")
    [ "${#settings[@]}" -gt 0 ] || fail "docs/host.md's moved.sh sets nothing"
    (
      export "${settings[@]}"
      run_host "$program" "$moved/share/OvrixKit/resources" "$dir"
    )
    echo "the host of docs/host.md ran after its package moved, with ${settings[*]}"
    ;;
  small-hosts)
    work=$1
    prefix="$work/moved prefix"
    hosts="$work/small-hosts"
    rm -rf "$hosts"
    mkdir -p "$hosts"
    # The plain form takes its flags from the shell's word splitting: it needs a prefix without a
    # space (a link to the moved one), and the folder of the pkg-config files ends in a slash here.
    ln -sfn "$prefix" "$hosts/prefix"
    use_package_pkg_config "$hosts/prefix/"
    # docs/host.md's Makefile, for a host of another standard.
    extract_host "$hosts/docs"
    standard="$source_dir/tests/install/hosts/standard.cpp"
    programs=()
    for compiler in "${compilers[@]}"; do
      cmake -S "$source_dir/tests/install/hosts" -B "$hosts/cmake-$compiler" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
      out=$(cmake --build "$hosts/cmake-$compiler" 2>&1) ||
        fail "the small hosts do not build through CMake with $compiler:"$'\n'"$(grep -E ' error: |undefined reference' <<<"$out" | head -10)"
      programs+=("$hosts/cmake-$compiler/errors" "$hosts/cmake-$compiler/simulator" "$hosts/cmake-$compiler/standard")
      # shellcheck disable=SC2046 # as a person types it in a shell
      "$compiler" -std=c++20 "${warnings[@]}" "$source_dir/tests/install/hosts/errors.cpp" \
        -o "$hosts/errors-plain-$compiler" $(pkg-config --cflags --libs OvrixKit OvrixKitSimulator)
      # shellcheck disable=SC2046
      "$compiler" -std=c++20 "${warnings[@]}" "$source_dir/tests/install/hosts/simulator.cpp" \
        -o "$hosts/simulator-plain-$compiler" $(pkg-config --cflags --libs OvrixKitSimulator)
      programs+=("$hosts/errors-plain-$compiler" "$hosts/simulator-plain-$compiler")
      # A host's own standard when newer than C++20 (C++23, which clang 14 calls c++2b), by pkg-config's
      # flags as they come and through docs/host.md's Makefile, with the host's flags on its command line.
      # shellcheck disable=SC2046
      "$compiler" -std=c++2b "${warnings[@]}" "$standard" -o "$hosts/standard-plain-$compiler" \
        $(pkg-config --cflags --libs OvrixKit)
      mkdir -p "$hosts/make-$compiler"
      cp "$hosts/docs/Makefile" "$standard" "$hosts/make-$compiler/"
      make -s -C "$hosts/make-$compiler" -B CXX="$compiler" CXXFLAGS="-std=c++2b ${warnings[*]}" standard >/dev/null
      programs+=("$hosts/standard-plain-$compiler" "$hosts/make-$compiler/standard")
      # An older one is told that the package needs C++20.
      # shellcheck disable=SC2046
      if out=$("$compiler" -std=c++17 -fsyntax-only "$standard" $(pkg-config --cflags OvrixKit) 2>&1); then
        fail "a host compiled as C++17 by $compiler against the package"
      fi
      grep -qF "OvrixKit needs C++20" <<<"$out" ||
        fail "a host compiled as C++17 by $compiler is not told that it needs C++20:"$'\n'"$(head -5 <<<"$out")"
    done
    for program in "${programs[@]}"; do
      out=$(cd "$hosts" && "$program" 2>&1) || fail "$program failed:"$'\n'"$out"
      case "$(basename "$program")" in
        errors*)
          expect "$out" "SceneFileError: scene file cannot be read, file named: 1"
          expect "$out" "SceneFileError: scene file has an invalid field camera in bad.json"
          expect "$out" "GraphicsError: The size is not valid"
          expect "$out" "FileError: no such file no such folder/picture.png"
          expect "$out" "JSONError: key not found: size"
          expect "$out" "CameraError: The device could not be locked for configuration: in use elsewhere"
          expect "$out" "VisionError: keypoints shape does not match their values"
          expect "$out" "CaptureError: unsupportedDevice"
          expect "$out" "packing errors: unwritable archive, unwritable file, invalid compression stream, missing permissions attribute"
          ;;
        standard*)
          value=$(sed -n 's/^__cplusplus //p' <<<"$out")
          [ "${value:-0}" -gt 202002 ] || fail "$program, asked for C++23, was compiled as $out"
          ;;
        *) expect "$out" "shipped scene read: 1 people" ;;
      esac
      # The standard's host calls nothing of the libraries, so its link may keep neither.
      if shared_package "$prefix" && [[ "$(basename "$program")" != standard* ]]; then uses_sonames "$program"; fi
    done
    echo "the small hosts caught each error by its type, read the resources and kept their standard," \
      "built through CMake and the plain pkg-config form by ${compilers[*]}"
    ;;
  headers)
    work=$1 compiler=$2
    present "$compiler"
    include="$work/moved prefix/include/OvrixKit"
    units="$work/headers-$compiler"
    rm -rf "$units"
    mkdir -p "$units"
    failures=""
    count=0
    while IFS= read -r header; do
      # A dependency's header in a folder of its own (<nlohmann/json.hpp>) would compile here without
      # a flag, yet needs its -dev package: only the system's <sys/...> may be included from a folder.
      foreign=$(grep -hE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*/' "$include/$header" | grep -v '<sys/' || true)
      [ -z "$foreign" ] || failures+="$header includes another library's header: $foreign"$'\n'
      printf '#include "%s"\n' "$header" >"$units/${header//\//__}.cpp"
      count=$((count + 1))
    done < <(cd "$include" && find . -name '*.hpp' | sed 's|^\./||' | sort)
    [ "$count" -gt 0 ] || fail "no headers installed in $include"
    # Each header is a translation unit of its own; a compiler process takes a dozen of them, and a
    # few processes run at once (the test's PROCESSORS).
    # A plain -I makes the headers' warnings the host's, among them the conversion and shadowing
    # warnings a host may turn on.
    flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror
           -DOVRIX_PACKAGE_FOLDER=/p -DOVRIX_RESOURCES_FOLDER=r -I "$include")
    [ "$compiler" = g++ ] && flags+=(--param=ggc-min-expand=100 --param=ggc-min-heapsize=524288)
    find "$units" -name '*.cpp' -print0 | sort -z |
      xargs -0 -n 12 -P 4 bash -c 'exec "$@" 2>"$(mktemp "$0/errors.XXXXXX")"' "$units" "$compiler" "${flags[@]}" ||
      true
    errors=$(cat "$units"/errors.* 2>/dev/null)
    [ -z "$errors" ] || failures+="headers that do not compile alone with $compiler:"$'\n'"$errors"$'\n'
    [ -z "$failures" ] || fail "$failures"
    echo "$count installed headers compile alone with $compiler"
    ;;
  subdirectory)
    work=$1 form=$2 compiler=$3 tested=$4 host=$5
    present "$compiler"
    case "$compiler" in
      *clang++) c_compiler=clang ;;
      *) c_compiler=gcc ;;
    esac
    parent="$work/$form"
    extract_host "$work/docs"
    rm -rf "$parent"
    mkdir -p "$parent"
    cp "$work/docs/$form/CMakeLists.txt" "$work/docs/host.cpp" "$parent/"
    ln -s "$source_dir" "$parent/OvrixKit"
    # Configured with the settings docs/host.md gives such a project (build-with-tree.sh), and warnings
    # as errors: the tree is to build cleanly with each compiler the docs name.
    settings=$(sed -n 's/^cmake -S \. -B build\( \|$\)//p' "$work/docs/build-with-tree.sh")
    # shellcheck disable=SC2086 # the settings as a shell splits them
    cmake -S "$parent" -B "$parent/build" -G Ninja $settings -DCMAKE_CXX_COMPILER="$compiler" \
      -DCMAKE_C_COMPILER="$c_compiler" -DOVRIX_WERROR=ON >/dev/null
    # The project added keeps the build type the one that adds it gives, and that optimises every
    # compile: the framework unoptimised is too slow for a scan's pace.
    given=$(sed -n 's/.*-DCMAKE_BUILD_TYPE=\([^ ]*\).*/\1/p' <<<"$settings")
    type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$parent/build/CMakeCache.txt")
    [ "$type" = "$given" ] ||
      fail "adding the framework's tree set the project's CMAKE_BUILD_TYPE to $type, not ${given:-none}"
    unoptimised=$(grep -E '^ +FLAGS = ' "$parent/build/build.ninja" | grep -cvE '(^| )-O[1-3s]( |$)' || true)
    [ "$unoptimised" = 0 ] ||
      fail "$unoptimised compiles of the project adding the tree are not optimised (its build type: ${given:-none})"
    # Nor does the tree add optimisation or debugging flags of its own to the project's: its files
    # compile with CMake's flags for the project's build type, unoptimised in a Debug project.
    for type in "Debug:-g" "RelWithDebInfo:-O2 -g"; do
      cmake -S "$parent" -B "$parent/build-${type%%:*}" -G Ninja -DCMAKE_BUILD_TYPE="${type%%:*}" \
        -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
      # The -O and -g flags of each of the tree's compiles, counted by what they are.
      flags=$(grep -E '^ *"command": ' "$parent/build-${type%%:*}/compile_commands.json" | grep -vF ' CMakeFiles/host.dir/' |
        awk '{ s = ""; for (i = 1; i <= NF; i++) if ($i ~ /^-(O[0-9a-z]*|g[0-9a-z]*)$/) s = s " " $i; print substr(s, 2) }' |
        sort | uniq -c)
      [ "$(awk '{ $1 = ""; print substr($0, 2) }' <<<"$flags")" = "${type#*:}" ] ||
        fail "a ${type%%:*} project adding the tree compiles its files with these flags (a count of files each):"$'\n'"$flags"
    done
    if [ "$(realpath "$(command -v "$compiler")")" = "$(realpath "$tested")" ]; then
      # The tested build compiled the framework with this compiler, and its host against the same
      # targets: the host's source alone is compiled here.
      cmake --build "$parent/build" --target CMakeFiles/host.dir/host.cpp.o >/dev/null
    else
      # The framework, the simulated phone and the host, as the project builds them (tests/install
      # says what that costs).
      jobs=$(nproc)
      [ "$jobs" -le 4 ] || jobs=4
      cmake --build "$parent/build" --parallel "$jobs" >"$parent/build.log" 2>&1 ||
        fail "a project adding the tree does not build with $compiler:"$'\n'"$(grep -E '^FAILED:|error:' "$parent/build.log" | head -20)"
      host="$parent/build/host"
    fi
    # The host's source, compiled there, names the source tree's resources.
    named=$(strings "$parent/build/CMakeFiles/host.dir/host.cpp.o" | grep -E "^/.*/resources$" || true)
    [ "$named" = "$parent/OvrixKit/resources" ] ||
      fail "the host compiled in a project that adds the tree names these resources: $named"
    run_host "$host" "$(realpath "$source_dir")/resources" "$parent"
    echo "a project adding the framework's tree ($form) configured with $compiler, and its host ran"
    ;;
  extract)
    extract_host "$1"
    ;;
  *)
    fail "installed-package.sh: unknown step $step"
    ;;
esac
