# A script's inline settings block on the command line: a block that never
# closes is refused at its marker, and the block holds for the whole of a
# replace or split, as the same setting in the settings file does.
source "$(dirname "$0")/lib.bash"

# --- a block that never closes ----------------------------------------
for script in \
  '% { "positionType": 3  matchEnd find(word); loop' \
  '% { "decimalPoint": "\"" } matchEnd find(word); loop'; do
  prun "$script" 'say hi now'
  expect_status "unclosed block: $script" 1
  expect_contains "unclosed block: $script" "end of config setting missing '->>>% {"
  expect_lacks "unclosed block: $script" "total results"
done
# Closed, the same block holds.
prun '% { "positionType": 3 } matchEnd find(word); loop' 'say hi now'
expect_total "closed block" $'[0, 2] "say"\n[4, 5] "hi"\n[7, 9] "now"\n' 3 0
# A later complete block wins over an earlier unclosed one, which stays in
# the script for the compiler to judge.
prun '% { "positionType": 3 %{"useEmpty": true} matchEnd find(word); loop' 'say hi'
expect_status "unclosed block before a complete one" 1
expect_lacks "unclosed block before a complete one" "end of config setting missing"
expect_contains "unclosed block before a complete one" "'% { ->>>\"positionType\": 3  "

# --- the block holds for the whole operation --------------------------
prun -s '% { "useEmpty": true } matchEnd find(","); loop' 'a,,b,'
expect_total "split, useEmpty inline" $'a\n\nb\n\n' 4 0
KEEP=$WORK/keep.cnf
printf '{"useEmpty": true}' > "$KEEP"
run -c "$KEEP" -s 'matchEnd find(","); loop' 'a,,b,'
expect_total "split, useEmpty in the settings file" $'a\n\nb\n\n' 4 0
prun -s 'matchEnd find(","); loop' 'a,,b,'
expect_total "split, useEmpty off" $'a\nb\n' 2 0
# Replacing an empty match: only with useEmpty.
prun -r '<>' $'% {"useEmpty": true}\nmatch !\'x\'\nloop' 'abc'
expect_total "replace, useEmpty inline" '<>abc' 1 0
prun -r '<>' $'match !\'x\'\nloop' 'abc'
expect_total "replace, useEmpty off" 'abc' 1 0
# The file split keeps empty pieces either way.
printf 'a,,b,' > "$WORK/in.txt"
prun -s -b "$WORK/in.txt" -d "$WORK/out.txt" '% { "useEmpty": true } matchEnd find(","); loop'
expect_status "file split, useEmpty inline" 0
expect_file "file split, useEmpty inline" "$WORK/out.txt" $'a\n\nb\n'

finish
