#!/usr/bin/env bash
# ./dev's command line: help on request with status 0, usage errors with status 2 and a message
# that names the problem. Nothing here builds anything.
#
# dev_commands_test.sh DEV
set -uo pipefail
dev=$1
failures=0

# expect STATUS TEXT ARGS...: ./dev ARGS exits with STATUS and prints TEXT (standard output and
# error together).
expect() {
    local status=$1 text=$2
    shift 2
    local output actual
    output=$("$dev" "$@" 2>&1)
    actual=$?
    if [ "$actual" -ne "$status" ] || ! grep -qF -- "$text" <<<"$output"; then
        echo "FAIL: ./dev $*: status $actual (expected $status), output without '$text':" >&2
        echo "$output" | sed 's/^/    /' >&2
        failures=$((failures + 1))
    fi
}

expect 0 "./dev lint" help
expect 0 "./dev coverage" --help
expect 0 "./dev demo" -h
expect 2 "./dev test" # no command: the usage, as an error
expect 2 "unknown command 'frobnicate'" frobnicate
expect 2 "unexpected arguments: extra" help extra
expect 2 "unexpected arguments: now" demo now
expect 2 "unexpected arguments: x" setup x
expect 2 "unexpected arguments: x" lint x
expect 2 "unexpected arguments: x" coverage x
expect 2 "unexpected arguments: x" dist x
expect 2 "unexpected arguments: x" goldens x
expect 2 "unexpected arguments: x" count x
expect 2 "unexpected arguments: extra" build native extra
expect 2 "unexpected arguments: 20" fuzz 10 20
expect 2 "unexpected arguments: 3" unload 2 3
expect 2 "RUNS must be a number" unload many
expect 2 "unknown preset 'nosuch'; the presets are: native windows-i686" build nosuch

# The help is the script's comment block, whole: its first and its last command.
help=$("$dev" help)
grep -qF "The project's one entry point" <<<"$help" || { echo "FAIL: help lacks its first line" >&2; failures=$((failures + 1)); }
grep -qF "./dev dist" <<<"$help" || { echo "FAIL: help lacks ./dev dist" >&2; failures=$((failures + 1)); }
if grep -q '^set -euo' <<<"$help"; then
    echo "FAIL: help runs past the comment block" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
