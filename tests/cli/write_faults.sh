# The file replace and split when things go wrong: a replacement the file's
# encoding cannot hold, a disk that fills up, a file size limit, and the
# signals that end the program while it writes. The target keeps its old
# content and no temporary file is left beside it in every row.
source "$(dirname "$0")/lib.bash"

# Only the named entries are in the folder: no temporary file is left.
expect_entries() {
  CHECKS=$((CHECKS + 1))
  local got
  got=$(cd "$2" && ls -A | tr '\n' ' ')
  [ "$got" = "$3" ] || fail "$1: folder $2 holds '$got', expected '$3'"
}

# --- a replacement the file's encoding cannot hold ------------------------
rm -rf t && mkdir t && printf 'Brot und Brot\n' > t/k.txt
NO_EURO="error: file error, cannot convert the replacement: the character at byte 1 has no form in latin1"$'\n'
prun -r '5€' -b latin1//t/k.txt -d t/k2.out "matchEnd find('Brot'); loop"
expect "euro into latin1, -d" "$NO_EURO" 1
expect_entries "euro into latin1, -d" t "k.txt "
prun -r '5€' -b latin1//t/k.txt "matchEnd find('Brot'); loop"
expect "euro into latin1, beside the input" "$NO_EURO" 1
expect_entries "euro into latin1, beside the input" t "k.txt "
printf 'old\n' > t/k2.out
prun -r '5€' -b latin1//t/k.txt -d t/k2.out "matchEnd find('Brot'); loop"
expect "euro into latin1, old output" "$NO_EURO" 1
expect_file "euro into latin1, old output" t/k2.out $'old\n'
# What the encoding holds is written in it.
prun -r '5é' -b latin1//t/k.txt -d t/k2.out "matchEnd find('Brot'); loop"
expect_status "e acute into latin1" 0
expect_file "e acute into latin1" t/k2.out $'5\xe9 und 5\xe9\n'
prun -r '5€' -b win1252//t/k.txt -d t/k2.out "matchEnd find('Brot'); loop"
expect_status "euro into win1252" 0
expect_file "euro into win1252" t/k2.out $'5\x80 und 5\x80\n'

# --- a full disk ------------------------------------------------------------
# One match at the start and a long rest: the write fails while the rest is
# copied, and the message names the output, not a place in the input.
{ printf 'x'; head -c 300000 /dev/zero | tr '\0' 'o'; } > big.txt
for trap_xfsz in yes no; do
  for operation in "-r y" "-s"; do
    rm -rf t && mkdir t && printf 'old\n' > t/target
    # Without the shell's help the program itself must not die of SIGXFSZ.
    # shellcheck disable=SC2086
    if [ $trap_xfsz = yes ]; then
      OUT=$(trap '' XFSZ; ulimit -f 100; prun $operation -b big.txt -d t/target "matchEnd find('x'); loop"; printf %s "$OUT"; exit $RC)
    else
      OUT=$(ulimit -f 100; prun $operation -b big.txt -d t/target "matchEnd find('x'); loop"; printf %s "$OUT"; exit $RC)
    fi
    RC=$?
    name="$operation over a file size limit (XFSZ ignored by the shell: $trap_xfsz)"
    # (The capture drops the closing line end.)
    expect "$name" "error: file error, cannot write 't/target'" 1
    expect_file "$name" t/target $'old\n'
    expect_entries "$name" t "target "
  done
done

# A small file system that fills up, where one can be mounted.
mkdir -p small
if mount -t tmpfs -o size=64k tmpfs small 2> /dev/null; then
  trap 'umount "$WORK/small" 2> /dev/null; rm -rf "$WORK"' EXIT
  for operation in "-r y" "-s"; do
    printf 'old\n' > small/target
    # shellcheck disable=SC2086
    prun $operation -b big.txt -d small/target "matchEnd find('x'); loop"
    expect "$operation onto a full file system" "error: file error, cannot write 'small/target'"$'\n' 1
    expect_file "$operation onto a full file system" small/target $'old\n'
    expect_entries "$operation onto a full file system" small "target "
  done
  umount small
fi

# --- signals while the output is written ----------------------------------
# A long replace or split of many words: the temporary file appears early,
# then the signal comes. The program ends as the signal ends it; the target
# keeps its old content and the temporary file goes.
yes 'ab cd ef gh' | head -c 30000000 > long.txt
for signal in TERM INT; do
  for operation in "-r X" "-s"; do
    name="$operation ended by SIG$signal"
    rm -rf t && mkdir t && printf 'old\n' > t/target
    # Started with the signal's default action: a shell without job control
    # starts its background commands with SIGINT ignored.
    # shellcheck disable=SC2086
    env --default-signal="$signal" "$PARLUNE" -c "$CNF" $operation -b long.txt -d t/target \
      "matchEnd find(word); loop" > /dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 1000); do
      compgen -G "t/.target.*" > /dev/null && break
      sleep 0.01
    done
    CHECKS=$((CHECKS + 1))
    compgen -G "t/.target.*" > /dev/null || fail "$name: no temporary file seen while writing"
    kill -s "$signal" "$pid"
    wait "$pid"
    RC=$?
    want=$((128 + $(kill -l "$signal")))
    CHECKS=$((CHECKS + 1))
    [ "$RC" = "$want" ] || fail "$name: exit status $RC, expected $want"
    expect_file "$name" t/target $'old\n'
    expect_entries "$name" t "target "
  done
done

# A signal the program was started to ignore stays ignored: the write ends
# as it would have.
rm -rf t && mkdir t && printf 'old\n' > t/target
head -c 3000000 long.txt > medium.txt
(trap '' TERM; exec "$PARLUNE" -c "$CNF" -r X -b medium.txt -d t/target "matchEnd find(word); loop" > /dev/null) &
pid=$!
for _ in $(seq 1 1000); do
  compgen -G "t/.target.*" > /dev/null && break
  sleep 0.01
done
kill -s TERM "$pid" 2> /dev/null
wait "$pid"
RC=$?
expect_status "ignored SIGTERM" 0
CHECKS=$((CHECKS + 1))
[ "$(head -c 11 t/target)" = 'X X X X
X X' ] || fail "ignored SIGTERM: the target lacks the new content"
expect_entries "ignored SIGTERM" t "target "

finish
