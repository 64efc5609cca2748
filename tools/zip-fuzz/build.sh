#!/usr/bin/env bash
# Builds the archive fuzzer with clang, libFuzzer and AddressSanitizer into build/zip-fuzz, apart from the
# normal build, and runs it when asked:
#   tools/zip-fuzz/build.sh            build only
#   tools/zip-fuzz/build.sh run 600    build, then fuzz for 600 seconds from the seed corpus
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/zip-fuzz"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRIX_SANITIZE=address -DOVRIX_ZIP_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
fi
cmake --build "$build" --parallel "${OVRIX_JOBS:-$(nproc)}" --target zip_fuzz
if [ "${1:-}" = run ]; then
  corpus="$build/corpus"
  mkdir -p "$corpus" "$build/findings"
  cp -n "$root"/tests/fixtures/zip/seed/* "$corpus"/ 2>/dev/null || true
  cd "$build/findings"
  ASAN_OPTIONS=detect_leaks=1 "$build/tools/zip-fuzz/zip_fuzz" -max_total_time="${2:-600}" -max_len=4096 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
fi
