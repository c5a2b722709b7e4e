# The usage text, and when the program shows it.
source "$(dirname "$0")/lib.bash"

TAB=$'\t'
USAGE="parlune (VERSION 1.0.3): [options] [source] [text]

${TAB}-?                           : show version, usage and end
${TAB}-a path (--sourcefile=path)  : path to file holding source, may hold encoding e.g. utf8//path 
${TAB}-b path (--textfile=path)    : path to file holding text, may hold encoding e.g. utf8//path
${TAB}-c path (--config=path)      : use alternative config file, create if missing
${TAB}                               'reset' to create/reset default config file
${TAB}-d path (--outfile=path)     : path to output file
${TAB}-e (--example)               : run built-in examples
${TAB}-f dist (--nearest=dist)     : no source-> use nearest algorithm to find text
${TAB}                               store results with distance >= dist, dist = 0..1, 1 = equal
${TAB}-g dist (--block=dist)       : no source-> block comparison
${TAB}                               match if distance >= dist, 0 means not at all, 1 fully equal
${TAB}-k (--convert)               : convert file -a (specify encoding in path enc//..) to
${TAB}                               file -b enc//..
${TAB}-m (--main)                  : run main test (for developers)
${TAB}-n (--single)                : run single test (for developers)
${TAB}-o (--recursive)             : scan all files in subdirectories, use with -p
${TAB}-p path (--path=path)        : scan all files in path
${TAB}-q ext (--extension=ext)     : scan all files with given extension, use with -p
${TAB}-r string (--replace=string) : replace occurrences with given string
${TAB}                               if in file, '_' is appended to output filename, filename_
${TAB}-s (--split)                 : split file
${TAB}-t (--time)                  : show execution time
${TAB}-u (--csv)                   : results as CSV, else human readable format
${TAB}-v (--json)                  : result as JSON, else human readable format
${TAB}-w (--verbose)               : results in verbose readable format
${TAB}                               ([file], result, tag, pos start, pos end)
${TAB}-x (--debugcomp)             : debug compilation
${TAB}-y (--debugrun)              : debug run
${TAB}-z (--showcode)              : show compiled code

"

# Each of these asks for the usage; it wins over a request given beside it.
for args in "-?" "--?" "-?t" "-t -?" "-? match x" "-u -? -v"; do
  # shellcheck disable=SC2086
  prun $args
  expect "usage with $args" "$USAGE" 0
done

# The usage is printed after the thread's start-up: the settings file is
# created by then.
rm -f "$CNF"
prun -?
expect "usage creates settings" "$USAGE" 0
CHECKS=$((CHECKS + 1))
grep -q '"maxFileSize": 1000' "$CNF" || fail "settings file not created with defaults"

# A settings file that cannot be made stops even the usage.
run -c "$WORK/no/such/folder/p.cnf" -?
expect_status "usage with unusable settings" 1
expect_lacks "usage with unusable settings" "show version"
expect_contains "usage with unusable settings" "file error"

# No arguments, or only arguments that record nothing, show the usage. These
# read the settings file of the real home folder, so they run only when that
# file is already there (nothing gets created).
home=$(getent passwd "$(id -u)" | cut -d: -f6)
if [ -n "$home" ] && [ -f "$home/.config/parlune/parlune.cnf" ]; then
  run
  expect "no arguments" "$USAGE" 0
  run -
  expect "lone dash" "$USAGE" 0
  run " - "
  expect "lone dash with blanks" "$USAGE" 0
else
  echo "note: no settings file in the real home folder; the runs without arguments are left out"
fi

# The usage does not mention the self-test option.
prun -?
expect_lacks "usage hides unittest" "unittest"

finish
