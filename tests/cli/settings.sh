# What the settings file decides for a request given on the command line:
# the encoding the script, text and replacement arguments are read in (the
# one results are written in), and the default word separators.
source "$(dirname "$0")/lib.bash"

E9=$'\xe9'   # e with acute accent in Latin-1
L1=$WORK/latin1.cnf
printf '{"encoding": 30}' > "$L1"

# --- arguments in the settings' encoding --------------------------------
# Latin-1 settings under a UTF-8 locale: every text argument is Latin-1, as
# the results are.
run -c "$L1" "match find('caf$E9')" "un caf$E9"
expect_total "Latin-1 script and text" "[3, 7] \"caf$E9\""$'\n' 1 0
run -c "$L1" -r "th$E9" "match find('caf$E9')" "un caf$E9"
expect_total "Latin-1 replacement" "un th$E9" 1 0
run -c "$L1" -s "matchEnd find('$E9'); loop" "a${E9}b${E9}c"
expect_total "Latin-1 split" $'a\nb\nc\n' 3 0
# UTF-8 bytes under Latin-1 settings are read as Latin-1 too: two characters
# each, handed back as the same bytes they came as.
run -c "$L1" "match find('é')" "un café"
expect_total "UTF-8 bytes read as Latin-1" '[6, 9] "é"'$'\n' 1 0
# Without an encoding in the settings the locale's (UTF-8) holds.
prun "match find('café')" "un café"
expect_total "locale encoding" '[3, 7] "café"'$'\n' 1 0
# A command line cannot carry UTF-16: the arguments stay in the locale's
# encoding while the results are written in UTF-16 little endian.
U16=$WORK/utf16.cnf
printf '{"encoding": 3}' > "$U16"
"$PARLUNE" -c "$U16" "match find('caf' char)" "un café" > "$WORK/u16.out"
CHECKS=$((CHECKS + 1))
[ "$(iconv -f UTF-16LE -t UTF-8 "$WORK/u16.out"; printf x)" = '[3, 7] "café"'$'\n\ntotal results: 1\n\nx' ] ||
  fail "UTF-16 settings: $(od -c "$WORK/u16.out" | head -3)"
# Paths are not texts of the request: a script file named in UTF-8 is found
# under Latin-1 settings.
printf "match find('x')" > "$WORK/skript-ä.txt"
run -c "$L1" -a "$WORK/skript-ä.txt" "axb"
expect_total "path stays as given" '[1, 1] "x"'$'\n' 1 0

# --- default word separators ------------------------------------------
# A new settings file: line breaks and tabs separate words.
prun -f 0.9 receive $'receive the mail\nwe receive\treceive\tx'
expect_total "nearest search over lines and tabs" \
  $'[0, 6] "receive", "1.00000000"\n[20, 26] "receive", "1.00000000"\n[28, 34] "receive", "1.00000000"\n' 3 0
prun "matchEnd find(isWord(~'error')); loop" $'error\nan Error\tERROR.\nerror'
expect_total "isWord at line breaks and tabs" \
  $'[0, 4] "error"\n[9, 13] "Error"\n[15, 19] "ERROR"\n[22, 26] "error"\n' 4 0
CHECKS=$((CHECKS + 1))
grep -q '"separators": \[ " ", ".", "!", "?", ",", ";", ":", "/", "(", ")", "\[", "\]", "{", "}", "\\n", "\\r", "\\t" \]' "$CNF" ||
  fail "new settings file without line feed, carriage return and tab: $(grep separators "$CNF")"
# An existing settings file keeps its own list.
OLD=$WORK/old.cnf
printf '{"separators": [" ", "."]}' > "$OLD"
run -c "$OLD" -f 0.9 receive $'we receive\treceive\tx'
expect_total "an older list stays" "" 0 0
CHECKS=$((CHECKS + 1))
[ "$(cat "$OLD")" = '{"separators": [" ", "."]}' ] || fail "settings file rewritten"

# --- the log file is no file of the run ---------------------------------
# Opening the log file empties it: a log file that is the text, the script,
# the output, the conversion's source or target or the settings file itself
# (by any name of it, also one still to be made) stops the run before
# anything is opened for writing, and every file stays as it was.
printf 'processor one\n' > data.txt
printf "match find('processor')" > script.txt
printf 'old output\n' > out.txt
LOGGED=$WORK/logged.cnf
log_to() { printf '{"logChannel": "%s"}' "$1" > "$LOGGED"; }
refused() {
  local name=$1 log=$2
  shift 2
  log_to "$log"
  run -c "$LOGGED" "$@"
  expect "$name" "file error, the log file cannot be '$log'"$'\n' 1
  expect_file "$name: text" data.txt $'processor one\n'
  expect_file "$name: script" script.txt "match find('processor')"
  expect_file "$name: output" out.txt $'old output\n'
}
refused "log file is the text"           data.txt      -b data.txt "match find('processor')"
refused "log file is the prefixed text"  ./data.txt    -b utf8//data.txt "match find('processor')"
refused "log file is the script"         script.txt    -a script.txt -b data.txt
refused "log file is the replace target" out.txt       -r X -b data.txt -d out.txt "match find('processor')"
refused "log file is the split source"   data.txt      -s -b data.txt -d out.txt "match find('processor')"
refused "log file is the match output"   out.txt       -d out.txt "match find('x')" "axb"
refused "log file is the -k source"      data.txt      -k -a utf8//data.txt -b latin1//out.txt
refused "log file is the -k target"      out.txt       -k -a utf8//data.txt -b latin1//out.txt
refused "log file is a new output"       new.txt       -d new.txt "match find('x')" "axb"
refused "log file is the output beside"  data.txt_     -r X -b utf8//data.txt "match find('processor')"
CHECKS=$((CHECKS + 1))
[ ! -e new.txt ] && [ ! -e data.txt_ ] || fail "a refused log file made the new output"
log_to logged.cnf
cp "$LOGGED" before.cnf
run -c logged.cnf "match find('x')" "axb"
expect "log file is the settings file" "file error, the log file cannot be 'logged.cnf'"$'\n' 1
CHECKS=$((CHECKS + 1))
cmp -s logged.cnf before.cnf || fail "a refused log file emptied the settings file"
# Any other log file is opened as before.
log_to run.log
run -c "$LOGGED" -b data.txt "match find('processor')"
expect_total "log file beside the run's files" '[0, 8] "processor"'$'\n' 1 0
CHECKS=$((CHECKS + 1))
[ -f run.log ] || fail "log file not made"

finish
