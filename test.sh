#!/usr/bin/env bash
# Builds, runs every test, then runs every test again under AddressSanitizer
# and UndefinedBehaviorSanitizer, with a small file window, in a build folder
# of its own.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 4)

./build.sh

# Every C and C++ source keeps the house layout (.clang-format). The guide's
# own C program is quoted in the guide word for word and stays as written.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c' ':!:docs/*' 2>/dev/null ||
  find src tests bench fuzz -name '*.cpp' -o -name '*.h' -o -name '*.c')
clang-format --dry-run -Werror "${sources[@]}"
(cd build && ctest --output-on-failure -j "$jobs")

if [ -x tests/program-checks.sh ] && [ -x build/parlune ]; then
  tests/program-checks.sh build/parlune
fi

# Its file window is 4 KB (release builds keep the built-in size), so every
# test over a file crosses window seams.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPARLUNE_SANITIZE=ON -DPARLUNE_BENCH=OFF \
  -DPARLUNE_READ_WINDOW=4096 >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs")

# Threads that start the library together, under ThreadSanitizer.
tests/tsan/run.sh build-tsan

if [ -x fuzz/regress.sh ]; then
  fuzz/regress.sh
fi
echo "all tests passed"
