#!/usr/bin/env bash
# Many results and nearest search as whole processes beside the peer tools,
# on the same data in the same run. Builds nothing: give the built program.
#
#   bash bench/peers_results.sh build/parlune [runs]
#
# Rows:
#   nearest:      parlune -f 0.8 -b words needle   vs  ugrep -c -Z2 needle words
#   many results: parlune -u "matchEnd find(word); loop" -b words
#                                                  vs  rg -o -n --column '[a-z]+' words
# Each row prints "parlune X s, peer Y s, ratio R" (medians of hyperfine
# runs) and the peak RSS of one run of each. Output of every run goes to a
# pipe, not /dev/null: ugrep -c stops early when it writes to /dev/null.
set -eu

PARLUNE=${1:?usage: $0 path-of-parlune [runs]}
RUNS=${2:-10}
case $PARLUNE in /*) ;; *) PARLUNE=$PWD/$PARLUNE ;; esac
for tool in hyperfine rg ugrep python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK/home
mkdir -p "$HOME"
cd "$WORK"

# 10 MB of lower-case words of 3 to 10 letters, every fiftieth of the
# vocabulary "needle", twelve words to a line.
python3 - <<'PY'
import random
random.seed(7)
letters = 'abcdefghijklmnopqrstuvwxyz'
vocabulary = [''.join(random.choice(letters) for _ in range(random.randint(3, 10))) for _ in range(5000)]
vocabulary[::50] = ['needle'] * len(vocabulary[::50])
lines, line, size = [], [], 0
while size < 10_000_000:
    word = random.choice(vocabulary)
    line.append(word)
    size += len(word) + 1
    if len(line) == 12:
        lines.append(' '.join(line))
        line = []
lines.append(' '.join(line))
open('words.txt', 'w').write('\n'.join(lines) + '\n')
PY
"$PARLUNE" -c "$WORK/parlune.cnf" "match 'x'" "x" >/dev/null

median() {
  python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"
}

# Peak resident set of one run of a command line, in KB.
rss() {
  eval "/usr/bin/time -f %M $1" 2>&1 >/dev/null | tail -1
}

row() {
  local name=$1 ours=$2 peer=$3
  hyperfine -N -w 1 -r "$RUNS" --output=pipe --export-json ours.json "$ours" >/dev/null
  hyperfine -N -w 1 -r "$RUNS" --output=pipe --export-json peer.json "$peer" >/dev/null
  local x y
  x=$(median ours.json)
  y=$(median peer.json)
  echo "$name: parlune $x s, peer $y s, ratio $(python3 -c "print('%.2f' % ($x / $y))")," \
       "RSS parlune $(($(rss "$ours") / 1024)) MB, peer $(($(rss "$peer") / 1024)) MB"
}

row "nearest -f 0.8 vs ugrep -Z2" \
  "$PARLUNE -c $WORK/parlune.cnf -f 0.8 needle -b words.txt" \
  "ugrep -c -Z2 needle words.txt"
row "many results -u vs rg -o" \
  "$PARLUNE -c $WORK/parlune.cnf -u 'matchEnd find(word); loop' -b words.txt" \
  "rg -o -n --column '[a-z]+' words.txt"
