# Every file the program writes in place of another, for every kind of
# target: a regular file, a link to one, a dangling link, a pipe with a
# reader, a device, a file in a read-only folder, the input under another
# name, and a full disk. Nothing a user had may be lost in any row.
source "$(dirname "$0")/lib.bash"

printf 'hello world\n' > in.txt
printf 'caf\xc3\xa9 au lait\n' > utf8.txt
MATCH="matchend find('o'); loop"

# The writers: each runs the program so that it writes $1, and prints the
# bytes the target must then hold into the file $2.
w_convert() { prun -k -a utf8//utf8.txt -b "latin1//$1"; printf 'caf\xe9 au lait\n' > "$2"; }
w_replace() { prun -b in.txt -r 0 -d "$1" "$MATCH"; printf 'hell0 w0rld\n' > "$2"; }
w_split()   { prun -b in.txt -s -d "$1" "$MATCH"; printf 'hell\n w\nrld\n' > "$2"; }
w_match()   { prun -b in.txt -d "$1" "$MATCH"; printf '[4, 4] "o"\n[7, 7] "o"\n' > "$2"; }
WRITERS="w_convert w_replace w_split w_match"

# Only the named entries are in the folder: no temporary file is left.
expect_entries() {
  CHECKS=$((CHECKS + 1))
  local got
  got=$(cd "$2" && ls -A | tr '\n' ' ')
  [ "$got" = "$3" ] || fail "$1: folder $2 holds '$got', expected '$3'"
}

for writer in $WRITERS; do
  # Regular file with its rights.
  rm -rf t && mkdir t && printf 'old\n' > t/target && chmod 640 t/target
  $writer t/target want
  expect_status "$writer regular" 0
  CHECKS=$((CHECKS + 1)); cmp -s t/target want || fail "$writer regular: content"
  CHECKS=$((CHECKS + 1)); [ "$(stat -c %a t/target)" = 640 ] || fail "$writer regular: rights not kept"
  expect_entries "$writer regular" t "target "

  # A link to a file: the link stays, the file gets the content.
  rm -rf t && mkdir -p t/real && printf 'old\n' > t/real/file && ln -s real/file t/link
  $writer t/link want
  expect_status "$writer link" 0
  CHECKS=$((CHECKS + 1)); [ -L t/link ] || fail "$writer link: the link was replaced"
  CHECKS=$((CHECKS + 1)); cmp -s t/real/file want || fail "$writer link: the linked file lacks the content"
  expect_entries "$writer link" t/real "file "

  # A dangling link: the file it names is made.
  rm -rf t && mkdir -p t/real && ln -s real/new t/dangling
  $writer t/dangling want
  expect_status "$writer dangling link" 0
  CHECKS=$((CHECKS + 1)); [ -L t/dangling ] || fail "$writer dangling link: the link was replaced"
  CHECKS=$((CHECKS + 1)); cmp -s t/real/new want || fail "$writer dangling link: content"

  # A pipe with a reader: written where it is, stays a pipe.
  rm -rf t && mkdir t && mkfifo t/pipe
  cat t/pipe > received &
  reader=$!
  $writer t/pipe want
  expect_status "$writer pipe" 0
  wait $reader
  CHECKS=$((CHECKS + 1)); [ -p t/pipe ] || fail "$writer pipe: no longer a pipe"
  CHECKS=$((CHECKS + 1)); cmp -s received want || fail "$writer pipe: the reader got other bytes"
  expect_entries "$writer pipe" t "pipe "

  # A device: /dev/null stays /dev/null.
  $writer /dev/null want
  expect_status "$writer /dev/null" 0
  CHECKS=$((CHECKS + 1)); [ -c /dev/null ] || fail "$writer /dev/null: no longer a device"

  # /dev/stdout, here the pipe the check reads: the content comes first
  # on standard output, and no file is made anywhere.
  $writer /dev/stdout want
  expect_status "$writer /dev/stdout" 0
  CHECKS=$((CHECKS + 1))
  printf %s "$OUT" | head -c "$(stat -c %s want)" | cmp -s - want || fail "$writer /dev/stdout: content"

  # A full device: the write fails and says so.
  if [ -c /dev/full ]; then
    $writer /dev/full want
    expect "$writer /dev/full" "error: file error, cannot write '/dev/full'"$'\n' 1
    CHECKS=$((CHECKS + 1)); [ -c /dev/full ] || fail "$writer /dev/full: no longer a device"
  fi

  # A folder cannot be written.
  rm -rf t && mkdir -p t/folder
  $writer t/folder want
  expect "$writer folder" "error: file error, cannot open 't/folder'"$'\n' 1
  expect_entries "$writer folder" t "folder "

  # A file in a read-only folder: the superuser may write it, anyone else
  # keeps the old content.
  rm -rf t && mkdir t && printf 'old\n' > t/target && chmod 555 t
  $writer t/target want
  if [ "$(id -u)" = 0 ]; then
    expect_status "$writer read-only folder (root)" 0
    CHECKS=$((CHECKS + 1)); cmp -s t/target want || fail "$writer read-only folder: content"
  else
    expect "$writer read-only folder" "error: file error, cannot open 't/target'"$'\n' 1
    expect_file "$writer read-only folder" t/target $'old\n'
  fi
  chmod 755 t
  expect_entries "$writer read-only folder" t "target "

  # A full disk (a limit on the size of the files the program may write):
  # the old content stays, nothing is left beside it.
  rm -rf t && mkdir t && printf 'old\n' > t/target
  head -c 300000 /dev/zero | tr '\0' 'o' > big.txt
  case $writer in
    w_convert) OUT=$(trap '' XFSZ; ulimit -f 100; prun -k -a utf8//big.txt -b latin1//t/target; printf %s "$OUT"; exit $RC) ;;
    w_match) OUT=$(trap '' XFSZ; ulimit -f 100; prun -b big.txt -d t/target "$MATCH"; printf %s "$OUT"; exit $RC) ;;
    w_split) OUT=$(trap '' XFSZ; ulimit -f 100; prun -b big.txt -s -d t/target "matchend find('oo'); loop"; printf %s "$OUT"; exit $RC) ;;
    *) OUT=$(trap '' XFSZ; ulimit -f 100; prun -b big.txt -r 00 -d t/target "$MATCH"; printf %s "$OUT"; exit $RC) ;;
  esac
  RC=$?
  expect_contains "$writer full disk" "error: file error, cannot write 't/target'"
  expect_status "$writer full disk" 1
  expect_file "$writer full disk" t/target $'old\n'
  expect_entries "$writer full disk" t "target "
done

# /dev/stdout redirected to a file is written through the redirection.
"$PARLUNE" -c "$CNF" -k -a utf8//utf8.txt -b latin1///dev/stdout > redirected.txt
CHECKS=$((CHECKS + 1))
[ "$(od -An -c redirected.txt | tr -s ' ')" = " c a f 351 a u l a i t \n" ] || fail "/dev/stdout into a file"

# The input under another name is refused by every writer that reads one.
rm -rf t && mkdir t && printf 'hello world\n' > t/in.txt && ln -s in.txt t/alias
ln t/in.txt t/hard
for args in "-k -a utf8//t/in.txt -b latin1//t/alias" "-b t/in.txt -r 0 -d t/alias $MATCH" \
            "-b t/in.txt -s -d t/hard $MATCH" "-b t/in.txt -d t/alias $MATCH" "-b t/in.txt -d t/hard $MATCH"; do
  # shellcheck disable=SC2086
  set -- $args
  if [ "$1" = -k ]; then prun "$@"; else prun "${@:1:$(($# - 3))}" "$MATCH"; fi
  expect "same file: $args" "error: file error, in- and out file must differ"$'\n' 1
  expect_file "same file: $args" t/in.txt $'hello world\n'
done

finish
