# Folder search (-p) with its mask (-q) and recursion (-o): results ordered
# by file name, each naming its file; failures end with status 1, with or
# without a script.
source "$(dirname "$0")/lib.bash"

APPLE="match find('apple')"
mkdir -p d/sub d/empty
# Written out of name order, so the order of the results is the search's.
printf 'an apple\n' > d/b.txt
printf 'apple pie\n' > d/a.txt
printf 'int apple;\n' > d/c.c
printf 'deep apple\n' > d/sub/e.txt

prun -p d "$APPLE"
expect "all files" 'File: d/a.txt,[0, 4] "apple"
File: d/b.txt,[3, 7] "apple"
File: d/c.c,[4, 8] "apple"

' 0
prun --path=d --extension=txt "$APPLE"
expect "mask txt" 'File: d/a.txt,[0, 4] "apple"
File: d/b.txt,[3, 7] "apple"

' 0
prun -p d -q c "$APPLE"
expect "mask c" 'File: d/c.c,[4, 8] "apple"

' 0
for args in "-o" "--recursive"; do
  prun -p d "$args" -q txt "$APPLE"
  expect "recursive with $args" 'File: d/a.txt,[0, 4] "apple"
File: d/b.txt,[3, 7] "apple"
File: d/sub/e.txt,[5, 9] "apple"

' 0
done
prun -p d -q txt -u "$APPLE"
expect "csv" 'File: d/a.txt,0,4,apple,""
File: d/b.txt,3,7,apple,""

' 0
prun -p d -q c -v "$APPLE"
expect "json" '{
  "results": [
       {
            "file": "d/c.c",
            "posBegin": 4,
            "posEnd": 8,
            "result": "apple",
            "tag": ""
       }
  ]
  }
' 0
prun -p d -q c -f 1 "apple"
expect "nearest" 'File: d/c.c,[4, 8] "apple", "1.00000000"

' 0
# The script may come from a file too.
printf '%s' "$APPLE" > script.txt
prun -p d -q c -a script.txt
expect "script file" 'File: d/c.c,[4, 8] "apple"

' 0
# -p wins over -k.
prun -k -p d -q c "$APPLE"
expect "folder search over conversion" 'File: d/c.c,[4, 8] "apple"

' 0
# The summary is written to the output file with the results.
prun -p d -q c -d found.txt "$APPLE"
expect "into -d" $'\n' 0
expect_file "into -d" found.txt 'File: d/c.c,[4, 8] "apple"
'

# One engine searches every file in turn: what its literal search remembered
# of a.txt ("no 'ab cd' up to here") must not hide the match in b.txt.
mkdir -p reuse
printf 'ab ab xxxxxxxxxxx\n' > reuse/a.txt
printf 'ab xx ab cd ab xx\n' > reuse/b.txt
prun -p reuse -q txt "match find('ab' ' cd')"
expect "one engine over files in turn" 'File: reuse/b.txt,[6, 10] "ab cd"

' 0

# A file name that is not UTF-8 (byte E9): JSON carries U+FFFD for the byte,
# so the document parses as UTF-8; the text form keeps the name's bytes.
mkdir -p latin
printf 'apple\n' > "latin/caf$(printf '\351').txt"
prun -p latin -v "$APPLE"
CHECKS=$((CHECKS + 1))
printf '%s' "$OUT" > latin.json
files=$(python3 -c 'import json, sys; print([r["file"] for r in json.load(open(sys.argv[1], encoding="utf-8"))["results"]])' latin.json 2>&1) ||
  fail "json with a latin1 file name: not UTF-8 JSON: $files"
[ "$files" = "['latin/caf\ufffd.txt']" ] || [ "$files" = "['latin/caf"$'\xef\xbf\xbd'".txt']" ] ||
  fail "json with a latin1 file name: files $files"
prun -p latin "$APPLE"
expect "text with a latin1 file name" "File: latin/caf"$'\351'".txt,[0, 4] \"apple\""$'\n\n' 0

# A subfolder that cannot be opened is passed over and the walk goes on,
# wherever it stands among the others. Needs a user without permission on it:
# when the check runs as root, an unprivileged user in a scratch folder that
# user can read.
as_nobody() {
  if [ "$(id -u)" != 0 ]; then
    "$@"
  elif command -v setpriv > /dev/null; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    runuser -u nobody -- "$@"
  fi
}
if [ "$(id -u)" = 0 ] && ! as_nobody true 2> /dev/null; then
  echo "skipped: no way to run as an unprivileged user"
else
  open_tree=$(mktemp -d)
  chmod 755 "$open_tree"
  for locked in a00 a09 a19; do
    rm -rf "$open_tree/t"
    for i in $(seq -w 0 19); do
      mkdir -p "$open_tree/t/a$i"
      printf 'apple %s\n' "$i" > "$open_tree/t/a$i/f.txt"
    done
    chmod -R a+rX "$open_tree/t"
    chmod 700 "$open_tree/t/$locked"
    # The settings file is made once, readable by that user.
    "$PARLUNE" -c "$open_tree/p.cnf" "match 'a'" a > /dev/null
    chmod 644 "$open_tree/p.cnf"
    OUT=$(cd "$open_tree" && HOME=$open_tree as_nobody "$PARLUNE" -c "$open_tree/p.cnf" -o -p t "$APPLE"; rc=$?; printf x; exit $rc)
    RC=$?
    OUT=${OUT%x}
    want=
    for i in $(seq -w 0 19); do
      [ "a$i" = "$locked" ] || want+="File: t/a$i/f.txt,[0, 4] \"apple\""$'\n'
    done
    expect "unreadable subfolder $locked passed over" "$want"$'\n' 0
  done
  rm -rf "$open_tree"
fi

# A converter does not outlive the program: killed while a document is
# converted, the program takes its converter with it.
mkdir -p slow/docs slow/tmp
printf '#!/bin/sh\necho $$ > "%s/slow/pid"\nexec sleep 60\n' "$WORK" > slow/reader
chmod 755 slow/reader
printf 'x' > slow/docs/a.docx
sed "s|\"frmReader\": \"[^\"]*\"|\"frmReader\": \"$WORK/slow/reader\"|" "$CNF" > slow/p.cnf
TMPDIR=$WORK/slow/tmp "$PARLUNE" -c slow/p.cnf -p slow/docs "$APPLE" > /dev/null 2>&1 &
searcher=$!
for _ in $(seq 100); do [ -s slow/pid ] && break; sleep 0.1; done
converter=$(cat slow/pid 2> /dev/null)
kill -KILL "$searcher"
wait "$searcher" 2> /dev/null
CHECKS=$((CHECKS + 1))
# converter_ended PID MESSAGE: waits up to 10 s for the process to be gone (or
# a zombie); fails with MESSAGE and kills it when it still runs.
converter_ended() {
  local state
  for _ in $(seq 100); do
    state=$(sed 's/.*) //' "/proc/$1/stat" 2> /dev/null | cut -c1)
    [ -z "$state" ] || [ "$state" = Z ] && return 0
    sleep 0.1
  done
  fail "$2"
  kill -KILL "$1"
}
if [ -z "$converter" ]; then
  fail "slow converter: never started"
else
  converter_ended "$converter" "slow converter: still runs after the program was killed"
fi

# Ended by SIGTERM or SIGINT while a document is converted, the program
# removes its private temporary file and its converter goes with it.
for sig in TERM INT; do
  rm -rf slow/tmp slow/pid && mkdir -p slow/tmp
  # With the signal's default action: a shell without job control starts its
  # background commands with SIGINT ignored.
  TMPDIR=$WORK/slow/tmp env --default-signal="$sig" "$PARLUNE" -c slow/p.cnf -p slow/docs "$APPLE" > /dev/null 2>&1 &
  searcher=$!
  for _ in $(seq 100); do [ -s slow/pid ] && [ -n "$(ls slow/tmp)" ] && break; sleep 0.1; done
  converter=$(cat slow/pid 2> /dev/null)
  held=$(ls slow/tmp)
  kill -"$sig" "$searcher"
  wait "$searcher" 2> /dev/null
  rc=$?
  CHECKS=$((CHECKS + 1))
  [ "$rc" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig during a conversion: exit status $rc"
  [ -n "$held" ] || fail "SIG$sig during a conversion: no temporary file was made"
  [ -z "$(ls slow/tmp)" ] || fail "SIG$sig during a conversion: $(ls slow/tmp) left in the temporary folder"
  [ -z "$converter" ] || converter_ended "$converter" "SIG$sig: converter still runs"
done

# The output file must not be one of the files the search reads, by any
# name, nor be made where the search reads its files; elsewhere, or where the
# mask or the depth of the walk keeps the search away, it is written.
mkdir -p od/sub
printf 'apple one\n' > od/a.txt
printf 'apple two\n' > od/sub/b.txt
printf 'kept\n' > outside.txt
printf 'kept\n' > od/kept.log
ln -s ../outside.txt od/link.txt
ln outside.txt od/hard.c
while IFS='|' read -r name args refused; do
  # shellcheck disable=SC2086
  prun $args "$APPLE"
  if [ "$refused" = yes ]; then
    expect "$name" "error: file error, in- and out file must differ"$'\n' 1
  else
    expect_lacks "$name" "must differ"
  fi
done <<'EOF'
the searched file itself|-p od -d od/a.txt|yes
the same file through ./|-p ./od/ -d od/./a.txt|yes
a file below, recursive|-o -p od -d od/sub/b.txt|yes
reached through a link in the folder|-p od -d outside.txt|yes
reached through a hard link in the folder|-p od -q c -d outside.txt|yes
made in the folder|-p od -d od/new.txt|yes
made below it, recursive|-o -p od -d od/sub/new.txt|yes
a file below, not recursive|-p od -d od/sub/b.txt|no
made below it, not recursive|-p od -d od/sub/new2.txt|no
outside the mask|-p od -q md -d od/a.txt|no
made outside the mask|-p od -q md -d od/new.txt|no
made as a kind of file the search does not read|-p od -d od/new.log|no
a file in the folder the search does not read|-p od -d od/kept.log|no
made elsewhere|-p od -q txt -d found2.txt|no
EOF
expect_file "refused outputs leave the files" od/a.txt $'apple one\n'
expect_file "refused outputs leave the files" outside.txt $'kept\n'
[ -e od/new.txt ] && fail "a refused output was made"

# --- failures ---------------------------------------------------------------
prun -p nothere "$APPLE"
expect "missing folder" "error: file error, path nothere not found or no permission"$'\n' 1
prun -p nothere
expect_status "missing folder without a script" 1
prun -p d
expect_status "no script" 1
expect_lacks "no script" "File:"
prun -p d "match find('x"
expect_status "compile error" 1
expect_lacks "compile error" "File:"
# A search that finds nothing reports it through the status and ends with
# the run's closing line end.
prun -p d "match find('zzz')"
expect "nothing found" $'\n' 1
prun -p d/empty "$APPLE"
expect "empty folder" $'\n' 1
prun -p d -q c -d none.txt "match find('zzz')"
expect "nothing found with -d" $'\n' 1

finish
