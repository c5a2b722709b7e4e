# Input files that are not what a search expects: FIFOs, devices and sockets
# named as the text or the script (refused at once, never opened), folders
# (their open error), and files that shrink while a run reads them (the run
# ends with the read error, nothing is written).
source "$(dirname "$0")/lib.bash"

SHRINK_HELPER=${2:-}
case $SHRINK_HELPER in /* | "") ;; *) SHRINK_HELPER=$OLDPWD/$SHRINK_HELPER ;; esac
FIND="match find('NEEDLE')"

printf 'text with NEEDLE\n' > in.txt
printf "match find('NEEDLE')" > script.txt

# --- not regular files ---------------------------------------------------
mkfifo pipe
SOCKET=
if command -v python3 >/dev/null; then
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' sock && SOCKET=sock
fi

# Runs the program, at most 20 seconds (a FIFO that is read would block it).
trun() {
  OUT=$(timeout 20 "$PARLUNE" -c "$CNF" "$@" 2>/dev/null; rc=$?; printf x; exit $rc)
  RC=$?
  OUT=${OUT%x}
}

for path in pipe /dev/null /dev/zero $SOCKET; do
  message="error: file error, not a regular file '$path'"$'\n'
  trun -b "$path" "$FIND"
  expect "-b $path" "$message" 1
  trun -b "utf8//$path" "$FIND"
  expect "-b utf8//$path" "$message" 1
  trun -a "$path" -b in.txt
  expect "-a $path" "$message" 1
  trun -a "latin1//$path" -b in.txt
  expect "-a latin1//$path" "$message" 1
  trun -r X -b "$path" -d out.txt "$FIND"
  expect "-r -b $path" "$message" 1
  trun -s -b "$path" -d out.txt "$FIND"
  expect "-s -b $path" "$message" 1
  trun -k -a "$path" -b utf8//converted.txt
  expect "-k -a $path" "$message" 1
done
[ ! -e out.txt ] && [ ! -e converted.txt ] || fail "a refused input left an output file"

# Never opened: a writer waiting for a reader of the FIFO is still waiting
# after all those runs, so the first reader that comes gets its line.
(exec 4>pipe; echo "still waiting" >&4) &
WRITER=$!
trun -b pipe "$FIND"
expect "-b pipe with a writer waiting" "error: file error, not a regular file 'pipe'"$'\n' 1
trun -a pipe -b in.txt
expect "-a pipe with a writer waiting" "error: file error, not a regular file 'pipe'"$'\n' 1
CHECKS=$((CHECKS + 1))
got=$(timeout 20 cat pipe)
[ "$got" = "still waiting" ] || fail "the FIFO was opened by a refused run (reader got '$got')"
wait "$WRITER" 2>/dev/null

# A folder keeps the open error.
mkdir folder
trun -b folder "$FIND"
expect "-b folder" "error: file error, cannot open file 'folder'"$'\n' 1

# A folder search steps over FIFOs, devices and sockets; it never opens them.
mkdir tree
printf 'one NEEDLE\n' > tree/a.txt
mkfifo tree/b.txt
[ -n "$SOCKET" ] && cp -a "$SOCKET" tree/c.txt 2>/dev/null
printf 'NEEDLE two\n' > tree/d.txt
(exec 4>tree/b.txt; echo "untouched" >&4) &
WRITER=$!
trun -p tree "matchEnd find('NEEDLE'); loop;"
expect_contains "folder search over a FIFO" $'File: tree/a.txt,[4, 9] "NEEDLE"\nFile: tree/d.txt,[0, 5] "NEEDLE"\n'
expect_status "folder search over a FIFO" 0
CHECKS=$((CHECKS + 1))
got=$(timeout 20 cat tree/b.txt)
[ "$got" = "untouched" ] || fail "the folder search opened the FIFO (reader got '$got')"
wait "$WRITER" 2>/dev/null

# --- files that report size 0 ---------------------------------------------
# The files of /proc make their content as they are read: each is read to its
# end and matched, converted, replaced and split as any other file, and the
# size limit holds for what was read.
if [ -r /proc/version ] && [ ! -s /proc/version ] && [ -r /proc/cpuinfo ]; then
  cat /proc/version > version.txt
  version=$(cat version.txt; printf x)
  version=${version%x}
  processors=$(grep -c '^processor' /proc/cpuinfo)
  trun -b /proc/cpuinfo "matchEnd find('processor'); loop"
  expect_contains "-b /proc/cpuinfo" $'\ntotal results: '"$processors"$'\n'
  expect_status "-b /proc/cpuinfo" 0
  trun -b /proc/version "match find('Linux')"
  expect "-b /proc/version" $'[0, 4] "Linux"\n\ntotal results: 1\n\n' 0
  trun -k -a /proc/version -b utf8//converted.txt
  expect "-k -a /proc/version" "" 0
  expect_file "-k -a /proc/version" converted.txt "$version"
  trun -r X -b /proc/version -d replaced.txt "match find('Linux')"
  expect_status "-r -b /proc/version" 0
  expect_file "-r -b /proc/version" replaced.txt "X${version#Linux}"
  trun -s -b /proc/version -d split.txt "match find('Linux')"
  expect_status "-s -b /proc/version" 0
  expect_file "-s -b /proc/version" split.txt "${version#Linux}"
  mkdir proctree
  ln -s /proc/version proctree/version.txt
  trun -p proctree "match find('Linux')"
  expect_contains "folder search over /proc/version" 'File: proctree/version.txt,[0, 4] "Linux"'
  expect_status "folder search over /proc/version" 0
  echo '{"maxFileSize": 0}' > small.cnf
  run -c small.cnf -b /proc/version "match find('Linux')"
  expect "/proc/version above the size limit" "error: file error, file too big to scan '/proc/version'"$'\n' 1
  run -c small.cnf -k -a /proc/version -b utf8//big-converted.txt
  expect "-k of /proc/version above the size limit" \
    "error: file error, file too big to scan '/proc/version'"$'\n' 1
  CHECKS=$((CHECKS + 1))
  [ ! -e big-converted.txt ] || fail "-k of /proc/version above the size limit made a target"
  rm -rf proctree version.txt converted.txt replaced.txt split.txt small.cnf big-converted.txt
fi

# --- files that shrink while they are read --------------------------------
# The helper library cuts the file to 2048 bytes right after the first window
# was read (windows are never smaller than a few KB). The file is far larger
# than a window: words first, NEEDLE far behind them.
if [ -z "$SHRINK_HELPER" ] || [ ! -f "$SHRINK_HELPER" ]; then
  fail "no shrink helper library given (second argument)"
  finish
fi

make_big() {
  local i
  : > big.txt
  for i in $(seq 1 200); do printf 'alpha beta gamma delta %d\n' "$i"; done >> big.txt
  truncate -s 64M big.txt
  printf '\nNEEDLE QQQ\n' | dd of=big.txt bs=1 seek=60000000 conv=notrunc status=none
}

# Runs the program with the helper preloaded, at most 60 seconds.
srun() {
  local errors
  OUT=$(PARLUNE_SHRINK_FILE=$PWD/big.txt PARLUNE_SHRINK_TO=2048 LD_PRELOAD=$SHRINK_HELPER \
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
        timeout 60 "$PARLUNE" -c "$CNF" "$@" 2>helper.err; rc=$?; printf x; exit $rc)
  RC=$?
  OUT=${OUT%x}
  errors=$(grep 'shrink helper' helper.err)
  [ -z "$errors" ] || fail "$*: $errors"
}

# expect_shrunk NAME: the last run ended with the read error, exit status 1.
expect_shrunk() {
  CHECKS=$((CHECKS + 1))
  if [ "$RC" != 1 ]; then
    fail "$1: exit status $RC, expected 1 (124: it did not end)"
  elif ! [[ $OUT =~ ^error:\ file\ error,\ cannot\ access\ position\ \([0-9]+\)\ in\ file$'\n'$ ]]; then
    fail "$1: output '$OUT'"
  fi
}

SCRIPTS=(
  "match find('NEEDLE')"
  "matchEnd find('NEEDLE'); loop;"
  "match find(any('NEEDLE' 'QQQ'))"
  "matchEnd find(any('NEEDLE' 'QQQ')); loop;"
  "match find(bol 'NEEDLE')"
  "match find(eol 'NEEDLE')"
  "match find(bow 'NEEDLE')"
  "matchEnd find(bow 'NEEDLE'); loop;"
)
# Unshrunk, the needle is found far behind the first window.
make_big
for script in "match find('NEEDLE')" "match find(bol 'NEEDLE')"; do
  prun -b big.txt "$script"
  expect_contains "$script over the whole file" "NEEDLE\""
  expect_status "$script over the whole file" 0
done
for script in "${SCRIPTS[@]}"; do
  make_big
  srun -b big.txt "$script"
  expect_shrunk "$script over a shrinking file"
done

# A replace or split of a shrinking file writes nothing: the target keeps its
# old content and no temporary file is left beside it.
for operation in "-r X" "-s"; do
  make_big
  printf 'old content\n' > target.txt
  srun $operation -b big.txt -d target.txt "matchEnd find(any('NEEDLE' 'QQQ')); loop;"
  expect_shrunk "$operation of a shrinking file"
  expect_file "$operation leaves the target" target.txt $'old content\n'
  CHECKS=$((CHECKS + 1))
  extra=$(ls -A | grep -v -x -e big.txt -e target.txt -e helper.err -e in.txt -e script.txt -e pipe \
          -e folder -e tree -e home -e parlune.cnf -e sock)
  [ -z "$extra" ] || fail "$operation left files behind: $extra"
done

# A file in another encoding is read whole once the first window has given
# its byte order mark: a read that comes back short ends the run there too,
# for a named code page and for UTF-16 known by its mark, and a replace or
# split leaves its target as it was.
make_big_utf16() {
  make_big
  { printf '\xff\xfe'; head -c 4000 big.txt | iconv -f latin1 -t utf-16le; } > head.bin
  dd if=head.bin of=big.txt conv=notrunc status=none
  rm -f head.bin
}
for maker in make_big make_big_utf16; do
  input=big.txt
  [ "$maker" = make_big ] && input=latin1//big.txt
  $maker
  srun -b "$input" "match find('NEEDLE')"
  expect_shrunk "match over a shrinking $input ($maker)"
  for operation in "-r X" "-s"; do
    $maker
    printf 'old content\n' > target.txt
    srun $operation -b "$input" -d target.txt "matchEnd find('NEEDLE'); loop;"
    expect_shrunk "$operation of a shrinking $input ($maker)"
    expect_file "$operation of $input leaves the target" target.txt $'old content\n'
  done
done

finish
