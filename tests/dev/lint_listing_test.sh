#!/usr/bin/env bash
# The sources that lint checks, in a tree without git: a copy of the tree without .git (as
# unpacked from a source archive), on a machine where git is not installed, lists the same
# files as the repository does.
#
# lint_listing_test.sh SOURCE_TREE
set -euo pipefail
tree=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The tree as an archive holds it: no .git, none of the folders that git ignores.
mkdir "$scratch/tree"
tar -C "$tree" --exclude=./.git --exclude=./build --exclude=./dist --exclude=./.cache -cf - . |
    tar -C "$scratch/tree" -xf -

# A git that is not there: the shell's answer to an unknown command.
mkdir "$scratch/bin"
printf '#!/bin/sh\necho "git: command not found" >&2\nexit 127\n' >"$scratch/bin/git"
chmod +x "$scratch/bin/git"

expected=$("$tree/dev" lint --list)
actual=$(PATH="$scratch/bin:$PATH" "$scratch/tree/dev" lint --list 2>"$scratch/errors")
if [ -s "$scratch/errors" ]; then
    echo "FAIL: ./dev lint --list without git wrote to standard error:" >&2
    sed 's/^/    /' "$scratch/errors" >&2
    exit 1
fi
if [ -z "$expected" ] || [ "$actual" != "$expected" ]; then
    echo "FAIL: the listing without git differs from the repository's:" >&2
    diff <(echo "$expected") <(echo "$actual") | sed 's/^/    /' >&2
    exit 1
fi
