# Parse errors of the command line: the exact message, a line end, status 1,
# and nothing else (no run, no usage).
source "$(dirname "$0")/lib.bash"

# Each case: the expected message, then the arguments.
check_error() {
  local message=$1
  shift
  prun "$@"
  expect "arguments: $*" "$message"$'\n' 1
}

check_error "invalid option 'h'"                     -h
check_error "invalid option '5'"                     -5
check_error "invalid option 'h'"                     -th
check_error "invalid option 'h'"                     -t-h
check_error "invalid option '--xyz=1'"               --xyz=1
check_error "invalid option '--xyz'"                 --xyz
check_error "invalid option '--'"                    --
check_error "invalid option '--=x'"                  --=x
check_error "invalid option '--Time'"                --Time
check_error "invalid option 'é'"                     -é
check_error "invalid option '---t'"                  ---t
check_error "missing argument for option 'a'"        -a
check_error "missing argument for option 'a'"        -ta
check_error "missing argument for option 'r'"        "match find('x')" x -r
check_error "missing argument for option 'sourcefile'" --sourcefile
check_error "missing argument for option 'unittest'" --unittest
check_error "missing argument for option 'p'"        --p
# The first error ends the parse; what follows is not examined.
check_error "invalid option 'h'"                     -h -j
check_error "invalid option 'j'"                     -t -j
# A value of -f or -g that is no number.
check_error "invalid parameter, 'abc'"               -f abc "pattern" "text"
check_error "invalid parameter, 'abc'"               --block=abc "pattern" "text"
check_error "invalid parameter, ''"                  --nearest= "pattern" "text"
check_error "invalid parameter, '1e999'"             -g 1e999 "pattern" "text"
check_error "invalid parameter, ',5'"                -f ,5 "pattern" "text"

# An argument that begins with a dash is no positional argument, and the
# parse error comes before the settings file is read.
rm -f "$CNF"
prun "match find('a')" -x1
expect "dash text" "invalid option '1'"$'\n' 1
CHECKS=$((CHECKS + 1))
[ ! -e "$CNF" ] || fail "a parse error must stop before the settings file is made"

finish
