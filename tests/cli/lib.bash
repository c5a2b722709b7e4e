# Shared by the command-line checks: each check is run as
#   bash tests/cli/<name>.sh <path-of-parlune>
# and sources this file. Every run happens in a scratch folder with a scratch
# HOME and its own settings file (-c), so nothing of the user's is touched.
set -u

PARLUNE=${1:?usage: bash $0 path-of-parlune}
case $PARLUNE in /*) ;; *) PARLUNE=$PWD/$PARLUNE ;; esac
[ -x "$PARLUNE" ] || { echo "not a program: $PARLUNE"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK/home
mkdir -p "$HOME"
export LC_ALL=C.UTF-8
CNF=$WORK/parlune.cnf
cd "$WORK" || exit 1

FAILURES=0
CHECKS=0
OUT=
RC=0

# Runs the program with the arguments; OUT gets standard output byte for byte
# (trailing line ends included), RC the exit status.
run() {
  OUT=$("$PARLUNE" "$@"; rc=$?; printf x; exit $rc)
  RC=$?
  OUT=${OUT%x}
}

# Runs the program with the scratch settings file.
prun() {
  run -c "$CNF" "$@"
}

fail() {
  FAILURES=$((FAILURES + 1))
  echo "FAIL: $*"
}

# expect NAME EXPECTED-STDOUT EXPECTED-STATUS: checks the last run.
expect() {
  CHECKS=$((CHECKS + 1))
  if [ "$OUT" != "$2" ]; then
    fail "$1: standard output differs"
    echo "--- expected"; printf '%s' "$2" | od -c | head -20
    echo "--- got";      printf '%s' "$OUT" | od -c | head -20
  fi
  if [ "$RC" != "$3" ]; then
    fail "$1: exit status $RC, expected $3"
  fi
}

# expect_status NAME EXPECTED-STATUS
expect_status() {
  CHECKS=$((CHECKS + 1))
  [ "$RC" = "$2" ] || fail "$1: exit status $RC, expected $2 (output: $OUT)"
}

# expect_contains NAME TEXT: the last standard output holds TEXT.
expect_contains() {
  CHECKS=$((CHECKS + 1))
  case $OUT in *"$2"*) ;; *) fail "$1: output lacks '$2' (output: $OUT)" ;; esac
}

# expect_lacks NAME TEXT: the last standard output does not hold TEXT.
expect_lacks() {
  CHECKS=$((CHECKS + 1))
  case $OUT in *"$2"*) fail "$1: output holds '$2' (output: $OUT)" ;; *) ;; esac
}

# expect_file NAME PATH EXPECTED-CONTENT
expect_file() {
  CHECKS=$((CHECKS + 1))
  if [ ! -f "$2" ]; then
    fail "$1: file $2 missing"
    return
  fi
  local content
  content=$(cat "$2"; printf x)
  content=${content%x}
  if [ "$content" != "$3" ]; then
    fail "$1: content of $2 differs"
    echo "--- expected"; printf '%s' "$3" | od -c | head -20
    echo "--- got";      printf '%s' "$content" | od -c | head -20
  fi
}

# expect_total NAME RESULTS-TEXT COUNT STATUS: results, then the summary.
expect_total() {
  expect "$1" "$2"$'\ntotal results: '"$3"$'\n\n' "$4"
}

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES of $CHECKS checks failed"
    exit 1
  fi
  echo "$CHECKS checks passed"
  exit 0
}
