#!/usr/bin/env bash
# Whole processes side by side: the built program against the tools people
# already use for the same work, on the same page-cached data, in one run.
# Prints one line per row: "parlune X s, peer Y s, ratio R" (medians), or
# peak resident memory in MB for the memory rows.
#
#   bench/peers.sh [path-of-parlune] [path-of-old-parlune]
#                                         (default build/parlune; the old program,
#                                         built from de2ec6d, for the shortcut rows)
#
# Builds nothing. The data is made in a fresh scratch folder, removed at the
# end. Every command's standard output goes to a file (some tools stop early
# when they see /dev/null). Settings: RUNS (timed runs per command, default
# 5), LIMIT (seconds a single parlune run may take before the row is given
# up as "did not end", default 60).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
PARLUNE=${1:-$here/../build/parlune}
case $PARLUNE in /*) ;; *) PARLUNE=$PWD/$PARLUNE ;; esac
[ -x "$PARLUNE" ] || { echo "not a program: $PARLUNE" >&2; exit 1; }
RUNS=${RUNS:-5}
LIMIT=${LIMIT:-60}
for tool in rg ugrep iconv hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "missing: /usr/bin/time (apt-get install time)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK/home
mkdir -p "$HOME"
cd "$WORK"
P=("$PARLUNE" -c "$WORK/parlune.cnf")
"${P[@]}" "match 'a'" "a" > /dev/null  # writes the settings file once

echo "making data in $WORK ..." >&2
python3 - <<'EOF'
import os, random

rng = random.Random(20)
letters = 'abcdfghijklmnopqrstuvwxyz'          # no "e": "needle" occurs only where placed
vocab = [''.join(rng.choice(letters) for _ in range(rng.randint(2, 10))) for _ in range(5000)]

def words(size, needle_every=1000):
    out, n = [], 0
    while n < size:
        w = 'needle' if rng.randrange(needle_every) == 0 else rng.choice(vocab)
        w += '\n' if rng.randrange(12) == 0 else ' '
        out.append(w)
        n += len(w)
    return ''.join(out).encode()

block = words(4 << 20)
def fill(path, size, tail=b''):
    with open(path, 'wb') as f:
        left = size - len(tail)
        while left > 0:
            piece = block[:left]
            f.write(piece)
            left -= len(piece)
        f.write(tail)

# 100 MB of words, one "TT" near the end; 8 and 10 MB of the same words.
fill('w100.txt', 100_000_000, b'TT\n' + block[:1000])
fill('w8.txt', 8_000_000)
fill('w10.txt', 10_000_000)
# The 100 MB in latin1: two letters become accented ones.
with open('w100.txt', 'rb') as f, open('latin1.txt', 'wb') as g:
    g.write(f.read().translate(bytes.maketrans(b'qz', b'\xe9\xfc')))
# 10,000 small files (1 to 6 KB) in 100 folders.
small = words(1 << 20, needle_every=300)
at = 0
for d in range(100):
    os.makedirs(f'tree/d{d:02}')
    for i in range(100):
        n = rng.randint(1000, 6000)
        if at + n > len(small):
            at = 0
        with open(f'tree/d{d:02}/f{i:03}.txt', 'wb') as f:
            f.write(small[at:at + n])
        at += n
# One line of 100,000 letters.
with open('line.txt', 'w') as f:
    f.write(''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(100_000)) + '\n')
# 900 MB: words (without the needle) at the start, one needle near the
# end, the rest a hole.
with open('w900.txt', 'wb') as f:
    f.write(block[:1 << 20].replace(b'needle', b'nadle'))
    f.truncate(900_000_000)
    f.seek(899_000_000)
    f.write(b' needle ')
EOF
cat w100.txt w8.txt w10.txt latin1.txt line.txt w900.txt > /dev/null
find tree -type f -exec cat {} + > /dev/null

# The median time of a command, in seconds (hyperfine), output to a file.
median() {
  local json=$WORK/timing.json warmup=1
  [ "$1" -lt "$RUNS" ] && warmup=0  # a slow command: its first run was the warm-up
  hyperfine -N -i --warmup "$warmup" --runs "$1" --output="$WORK/out.txt" --export-json "$json" "$2" > /dev/null 2>&1
  python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$json"
}

# How many timed runs a command gets, from one run bounded by LIMIT: fewer
# for slow ones; 0 when it did not end in time.
runs_for() {
  local started ended took rc=0
  started=$(date +%s.%N)
  timeout "$LIMIT" bash -c "$1" > "$WORK/out.txt" 2>&1 || rc=$?
  ended=$(date +%s.%N)
  [ "$rc" = 124 ] && { echo 0; return; }
  took=$(python3 -c "print($ended - $started)")
  python3 -c "t=$took; r=$RUNS; print(r if t < 2 else max(1, min(r, 3)) if t < 20 else 1)"
}

# row NAME PARLUNE-COMMAND PEER-COMMAND [PEER-NAME]: one timed row.
row() {
  local name=$1 ours=$2 theirs=$3 n a b
  n=$(runs_for "$ours")
  b=$(median "$RUNS" "$theirs")
  if [ "$n" = 0 ]; then
    printf '%-58s parlune > %s s (did not end), peer %s s\n' "$name" "$LIMIT" "$b"
    return
  fi
  a=$(median "$n" "$ours")
  printf '%-58s parlune %s s, peer %s s, ratio %s\n' "$name" "$a" "$b" \
    "$(python3 -c "print('%.2f' % ($a / $b) if $b > 0 else 'n/a')")"
}

# Peak resident memory of one run, in MB.
rss() {
  /usr/bin/time -f %M -o "$WORK/rss.txt" bash -c "$1" > "$WORK/out.txt" 2>&1 || true
  python3 -c "print('%.1f' % (int(open('$WORK/rss.txt').read().split()[-1]) / 1024))"
}

# rss_row NAME PARLUNE-COMMAND PEER-COMMAND AIM-MB
rss_row() {
  local a b
  a=$(rss "$2")
  b=$(rss "$3")
  printf '%-58s parlune %s MB, peer %s MB, ratio %s (aim <= %s MB)\n' "$1" "$a" "$b" \
    "$(python3 -c "print('%.2f' % ($a / $b))")" "$4"
}

q() { printf '%q ' "$@"; }
PQ=$(q "${P[@]}")
nest() {
  local script="'a'" i
  for i in $(seq 1 "$1"); do script="repeat($script)"; done
  echo "matchEnd find($script); loop;"
}

echo "rows (medians of up to $RUNS runs):"
row "-b 100 MB, match find('TT') / rg -c -F TT" \
  "$PQ -b w100.txt \"match find('TT')\"" "rg -c -F TT w100.txt"
# rg maps whole files by default; read() is what this program uses (a map
# dies with SIGBUS when the file shrinks), so this row shows that limit.
row "-b 100 MB, match find('TT') / rg --no-mmap -c -F TT" \
  "$PQ -b w100.txt \"match find('TT')\"" "rg --no-mmap -c -F TT w100.txt"
row "-u -b 100 MB words, matchEnd find('needle') loop / rg --count-matches" \
  "$PQ -u -b w100.txt \"matchEnd find('needle'); loop;\"" "rg --count-matches -F needle w100.txt"
row "-u -b 100 MB words, matchEnd find('needle') loop / rg --no-mmap --count-matches" \
  "$PQ -u -b w100.txt \"matchEnd find('needle'); loop;\"" "rg --no-mmap --count-matches -F needle w100.txt"
row "find( ~'t' 'T' ) over 100 MB / rg -c -i tt" \
  "$PQ -b w100.txt \"match find( ~'t' 'T' )\"" "rg -c -i tt w100.txt"
row "matchEnd find(~'NEEDLE') loop, 8 MB words / rg -i" \
  "$PQ -b w8.txt \"matchEnd find(~'NEEDLE'); loop;\"" "rg --count-matches -i -F NEEDLE w8.txt"
row "matchEnd find(~'NEEDLE') loop, 100 MB words / rg -i" \
  "$PQ -b w100.txt \"matchEnd find(~'NEEDLE'); loop;\"" "rg --count-matches -i -F NEEDLE w100.txt"
row "-k latin1 100 MB to utf8 / iconv" \
  "$PQ -k -a latin1//latin1.txt -b utf8//converted.txt" "iconv -f latin1 -t utf-8 latin1.txt"
rss_row "-k latin1 100 MB to utf8, peak RSS / iconv" \
  "$PQ -k -a latin1//latin1.txt -b utf8//converted.txt" "iconv -f latin1 -t utf-8 latin1.txt" 64
row "-o -p 10,000 small files / rg -j1 -c -F" \
  "$PQ -o -p tree \"matchEnd find('needle'); loop;\"" "rg -j1 -c -F needle tree"
row "-f 0.8 -b 10 MB words needle / ugrep -c -Z2" \
  "$PQ -f 0.8 -b w10.txt needle" "ugrep -c -Z2 needle w10.txt"
row "-u -b 10 MB words, matchEnd find(word) loop / rg -o -n --column" \
  "$PQ -u -b w10.txt \"matchEnd find(word); loop;\"" "rg -o -n --column '[a-z]+' w10.txt"
rss_row "-u -b 10 MB words, matchEnd find(word) loop, peak RSS / rg" \
  "$PQ -u -b w10.txt \"matchEnd find(word); loop;\"" "rg -o -n --column '[a-z]+' w10.txt" 200
row "one line of 100,000 letters, repeat[1,@](letter) ':' / rg -c" \
  "$PQ -b line.txt \"matchEnd find(repeat[1,@](letter) ':'); loop;\"" "rg -c '[a-z]+:' line.txt"
row "nested repeat over 'aaab ab', depth 25 / depth 5 (parlune)" \
  "$PQ \"$(nest 25)\" \"aaab ab\"" "$PQ \"$(nest 5)\" \"aaab ab\""
row "literal search over 900 MB / rg -c -F" \
  "$PQ -b w900.txt \"match find('needle')\"" "rg -c -F needle w900.txt"
row "literal search over 900 MB / rg --no-mmap -c -F" \
  "$PQ -b w900.txt \"match find('needle')\"" "rg --no-mmap -c -F needle w900.txt"
rss_row "literal search over 900 MB, peak RSS / rg" \
  "$PQ -b w900.txt \"match find('needle')\"" "rg -c -F needle w900.txt" 64

# --- Nearest search over sliding windows with long phrases ----------------
# A phrase of 1,200 (and 200, 50) characters taken from 100 KB of words, and
# 30 KB made of the phrase's own letters shuffled (the code points of every
# window are nearly those of the phrase). patternNearest 3 (Levenshtein),
# 100 (Jaro), 101 (Jaro-Winkler) through settings files; -f 0.8. No other
# tool rates long phrases like this: each row gives parlune's time against
# its aim.
python3 - <<'EOF2'
import json, random
rng = random.Random(31)
letters = 'abcdefghijklmnopqrstuvwxyz'
vocab = [''.join(rng.choice(letters) for _ in range(rng.randint(2, 10))) for _ in range(3000)]
out, n = [], 0
while n < 100_000:
    w = rng.choice(vocab) + (' ' if rng.randrange(12) else '\n')
    out.append(w)
    n += len(w)
text = ''.join(out)
at = text.index(' ', 50_000) + 1
phrase = text[at:at + 1200].replace('\n', ' ')
open('near100k.txt', 'w').write(text)
for length in (1200, 200, 50):
    open(f'phrase{length}.txt', 'w').write(phrase[:length])
    own, shuffled = list(phrase[:length]), []
    while sum(map(len, shuffled)) < 30_000:
        rng.shuffle(own)
        shuffled.append(''.join(own))
    open(f'shuffled{length}.txt', 'w').write(''.join(shuffled)[:30_000])
settings = json.load(open('parlune.cnf'))
for measure in (3, 100, 101):
    settings['patternNearest'] = measure
    json.dump(settings, open(f'nearest{measure}.cnf', 'w'), indent=1)
EOF2

# aim_row NAME PARLUNE-COMMAND AIM-SECONDS: one timed row without a peer.
aim_row() {
  local n a
  n=$(runs_for "$2")
  if [ "$n" = 0 ]; then
    printf '%-58s parlune > %s s (did not end), aim <= %s s\n' "$1" "$LIMIT" "$3"
    return
  fi
  a=$(median "$n" "$2")
  printf '%-58s parlune %s s, aim <= %s s\n' "$1" "$a" "$3"
}

for length in 1200 200 50; do
  for measure in 3 100 101; do
    aim_row "-f 0.8 $length chars over 100 KB words, patternNearest $measure" \
      "$(q "$PARLUNE") -c nearest$measure.cnf -f 0.8 -a phrase$length.txt -b near100k.txt" 3
    aim_row "-f 0.8 $length chars over 30 KB own letters, patternNearest $measure" \
      "$(q "$PARLUNE") -c nearest$measure.cnf -f 0.8 -a phrase$length.txt -b shuffled$length.txt" 10
  done
done
# ----- File replace and split beside perl -----
# The program writes its output file as the run goes on; perl's standard
# output goes to a file. Both are compared byte for byte before the figures
# count. Memory rows: the same over 100 MB.
command -v perl > /dev/null || { echo "missing: perl" >&2; exit 1; }
same_as_perl() {  # NAME OUR-OUTPUT-FILE PERL-COMMAND
  bash -c "$3" > "$WORK/perl.out"
  cmp -s "$2" "$WORK/perl.out" || { echo "$1: the output differs from perl's" >&2; exit 1; }
  rm -f "$2" "$WORK/perl.out"
}
REPLACE_WORDS="\"matchEnd find(word); loop\""
PERL_WORDS="perl -CSD -pe 's/\\p{L}+/X/g'"
SPLIT_BLANKS="\"matchEnd find(' '); loop\""
PERL_BLANKS="perl -pe 's/ /\\n/g'"
row "-r X -b 10 MB words, matchEnd find(word) loop / perl s/\\p{L}+/X/g" \
  "$PQ -r X -b w10.txt -d replaced.txt $REPLACE_WORDS" "$PERL_WORDS w10.txt"
same_as_perl "-r X 10 MB" replaced.txt "$PERL_WORDS w10.txt"
rss_row "-r X -b 100 MB words, peak RSS / perl" \
  "$PQ -r X -b w100.txt -d replaced.txt $REPLACE_WORDS" "$PERL_WORDS w100.txt" 64
same_as_perl "-r X 100 MB" replaced.txt "$PERL_WORDS w100.txt"
row "-s -b 10 MB words, matchEnd find(' ') loop / perl s/ /\\n/g" \
  "$PQ -s -b w10.txt -d split.txt $SPLIT_BLANKS" "$PERL_BLANKS w10.txt"
same_as_perl "-s 10 MB" split.txt "$PERL_BLANKS w10.txt"
rss_row "-s -b 100 MB words, peak RSS / perl" \
  "$PQ -s -b w100.txt -d split.txt $SPLIT_BLANKS" "$PERL_BLANKS w100.txt" 64
same_as_perl "-s 100 MB" split.txt "$PERL_BLANKS w100.txt"
# --- start-up of a script with "~" ------------------------------------------
# A script with "~" against the same script without it, over a file of one
# byte: what "~" costs before the first byte is read (the case variants of
# the script's letters). Runs of a few milliseconds are easily swayed by
# other load, so the two commands take turns, TILDE_RUNS rounds (default
# 200), and the medians are compared. Aim <= 1.3.
printf 'a' > one.txt
python3 - "${TILDE_RUNS:-200}" "${P[@]}" <<'PY'
import os, statistics, sys, time
rounds, program = int(sys.argv[1]), sys.argv[2:]
commands = [program + ['-b', 'one.txt', "match find(~'abc')"], program + ['-b', 'one.txt', "match find('abc')"]]
times = [[], []]
out = os.open('out.txt', os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
for _ in range(rounds):
    for i, command in enumerate(commands):
        started = time.perf_counter()
        pid = os.posix_spawn(command[0], command, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, out, 1)])
        os.waitpid(pid, 0)
        times[i].append(time.perf_counter() - started)
a, b = (statistics.median(t) for t in times)
print('%-58s parlune %.4f s, peer %.4f s, ratio %.2f' %
      ("find(~'abc') over one byte / find('abc') (parlune)", a, b, a / b))
PY
# ----- the engine's shortcuts against the engine before them -----
# The second argument is a parlune built from de2ec6d (before the literal-run
# jump, the repeat memo and the hand-out): a script with dense false
# candidates must not be slower than stepping it there (aim <= 1.5), and a
# script that takes no shortcut must cost what it cost there (aim <= 1.05).
OLD=${2:-}
case $OLD in /*|"") ;; *) OLD=$OLDPWD/$OLD ;; esac
if [ -z "$OLD" ] || [ ! -x "$OLD" ]; then
  echo "shortcut rows skipped: no old program given (second argument)" >&2
else
python3 - <<'EOF2'
import random
rng = random.Random(7)
open('b20k.txt', 'w').write('b' * 20000)
open('e400.txt', 'w').write('\u00e9' * 400)
def mixed(size, longest):
    out, n = [], 0
    while n < size:
        r = rng.randrange(10)
        if r < 3:
            w = str(rng.randrange(100000))
        elif r < 4:
            w = 'ts'
        else:
            w = ''.join(rng.choice('acdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(1, longest)))
        w += '\n' if rng.randrange(10) == 0 else ' '
        out.append(w)
        n += len(w)
    return ''.join(out)
# Short words among the numbers: long runs of the repeats.
open('mixed90k.txt', 'w').write(mixed(90_000, 3))
open('mixed16k.txt', 'w').write(mixed(16_000, 6))
EOF2
OQ=$(q "$OLD" -c "$WORK/parlune.cnf")
shortcut_row() {  # NAME FILE SCRIPT: now / de2ec6d
  row "$1" "$PQ -b $2 \"$3\"" "$OQ -b $2 \"$3\""
}
shortcut_row "now vs stepping: find('ababa') moveOn loop, 20,000 b" b20k.txt \
  "match find('ababa'); moveOn; loop"
shortcut_row "now vs stepping: find(find('ababa') 'zz') loop, 20,000 b" b20k.txt \
  "matchEnd find(find('ababa') 'zz'); loop"
shortcut_row "now vs stepping: find(find('THE' 'e')) moveOn loop, 400 e-acute" e400.txt \
  "match find(find('THE' 'é')); moveOn; loop"
shortcut_row "now vs de2ec6d: no shortcut, 90 KB words and numbers" mixed90k.txt \
  "match find(bow repeat[1,@](~'ts ') digit); match find(repeat(repeat[1,3](char) space) 'b'); endLast; loop"
shortcut_row "now vs de2ec6d: no shortcut, 16 KB numbers and words" mixed16k.txt \
  "match find(repeat(repeat[2,@](~'a') !letter) digit); match find(bow repeat[3](repeat[1,@](letter)) digit); endLast; loop"
fi
