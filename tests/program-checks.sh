#!/usr/bin/env bash
# Checks of the built program as a user meets it: a first run of each kind
# (script, loop, nearest search, replace, folder search) and the built-in
# example lists. The README's and the guide's own examples are checked word
# for word by tests/cli/guide.sh.
# Usage: tests/program-checks.sh path-of-parlune
# Runs in a scratch folder with its own settings file; nothing of the
# user's is read or written.
set -u
PARLUNE=${1:?usage: $0 path-of-parlune}
case $PARLUNE in /*) ;; *) PARLUNE=$PWD/$PARLUNE ;; esac
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK/home
mkdir -p "$HOME"
cd "$WORK" || exit 1
CNF=$WORK/parlune.cnf
failures=0

# check NAME EXPECTED-OUTPUT ARGUMENTS...: output and status 0.
check() {
  local name=$1 expected=$2 out rc
  shift 2
  # A run that takes minutes has gone wrong: it fails instead of waiting.
  out=$(timeout 120 "$PARLUNE" -c "$CNF" "$@"; rc=$?; printf x; exit $rc)
  rc=$?
  out=${out%x}
  if [ "$rc" -ne 0 ] || [ "$out" != "$expected" ]; then
    failures=$((failures + 1))
    echo "FAIL: $name (status $rc)"
    printf '%s' "$out"
  fi
}

check "first run: a script" $'[6, 10] "world"\n\ntotal results: 1\n\n' \
  "match find('world')" "hello world"
check "first run: a loop" \
  $'[15, 19] "apple"\n[22, 24] "ape"\n[26, 28] "and"\n[30, 34] "award"\n\ntotal results: 4\n\n' \
  "match find(bow 'a'); ifMatch matchEnd find(eow); loop;" "Find the words apple, ape and award."
check "first run: nearest search" \
  $'[4, 8] "color", "0.83333333"\n[26, 32] "colours", "0.85714286"\n\ntotal results: 2\n\n' \
  -f 0.8 "colour" "The color of the sky, the colours of the sea"
check "first run: replace" $'X X\ntotal results: 1\n\n' \
  -r "X" "matchend find(word); loop" "one two"
mkdir notes
printf 'buy apples\n' > notes/shop.txt
printf 'no fruit\n' > notes/misc.txt
check "first run: folder search" $'File: notes/shop.txt,[4, 8] "apple"\n\n' \
  -p notes -q txt "match find('apple')"

# The built-in example lists: every example must store exactly its expected
# results, so each run ends with the verdict "all results match" and status
# 0. Standard input is closed: a run must never wait for the terminal.
# Each list runs in a folder of its own, where -e writes examples.json.
for option in -n -m -e; do
  dir=$WORK/run$option
  mkdir -p "$dir"
  out=$(cd "$dir" && timeout 600 "$PARLUNE" -c "$CNF" "$option" </dev/null 2>&1; rc=$?; printf x; exit $rc)
  rc=$?
  out=${out%x}
  if [ "$rc" -ne 0 ]; then
    failures=$((failures + 1))
    echo "FAIL: $option ends with status $rc"
  fi
  case $out in
    *$'\nall results match\n\n') ;;
    *) failures=$((failures + 1))
       echo "FAIL: $option does not end with 'all results match'"
       printf '%s\n' "$out" | grep -B 30 'match failed' | head -60 ;;
  esac
done
# -e writes the user examples, all but the 100 MB one, into examples.json.
if [ "$(grep -c '"counter": ' "$WORK/run-e/examples.json" 2>/dev/null)" != 50 ]; then
  failures=$((failures + 1))
  echo "FAIL: -e did not write 50 examples into examples.json"
fi

if [ "$failures" -ne 0 ]; then
  echo "program checks: $failures failed"
  exit 1
fi
echo "program checks passed"
