#!/usr/bin/env bash
# Replays every input that once failed the compiler (fuzz/regressions) and
# the seed scripts (fuzz/seeds) through the compile target's entry point, and
# the run target's corpus (fuzz/run-regressions: script, NUL, text; and the
# seed scripts over its sample text) through the run target's, which also
# holds the jumps of "find" to the steps. Both are built with g++ against the
# project's library: the sanitized build-asan when it is there (as after
# ./test.sh), else the release build of ./build.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"

# PARLUNE_LIB_DIR names another build folder (PARLUNE_LIB_SANITIZED=1 when
# it was built with the sanitizers).
if [ -n "${PARLUNE_LIB_DIR:-}" ]; then
  lib="$PARLUNE_LIB_DIR"
  san=()
  if [ "${PARLUNE_LIB_SANITIZED:-0}" = 1 ]; then
    san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  fi
elif [ -f "$root/build-asan/libparlune.so" ]; then
  lib="$root/build-asan"
  san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elif [ -f "$root/build/libparlune.so" ]; then
  lib="$root/build"
  san=()
else
  echo "fuzz/regress.sh: no libparlune.so found; run ./build.sh first" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O1 -g "${san[@]}" -I"$root/src" "$here/compile_fuzz.cpp" "$here/regress_main.cpp" \
  -L"$lib" -lparlune -Wl,-rpath,"$lib" -lPocoJSON -lPocoEncodings -lPocoFoundation -lpthread \
  -o "$work/replay"
g++ -std=c++17 -O1 -g "${san[@]}" -I"$root/src" "$here/run_fuzz.cpp" "$here/regress_main.cpp" \
  -L"$lib" -lparlune -Wl,-rpath,"$lib" -lPocoJSON -lPocoEncodings -lPocoFoundation -lpthread \
  -o "$work/replay_run"
# A scratch HOME, so that nothing of the user's is touched. Each replay has a
# time limit, as every CTest test has: an input that a fault makes slow fails
# the replay instead of holding it up.
HOME="$work" timeout 600 "$work/replay" "$here/regressions" "$here/seeds"
HOME="$work" timeout 600 "$work/replay_run" "$here/run-regressions" "$here/seeds"
