#!/bin/sh
# Runs one fuzzer for TARN_FUZZ_SECONDS (default 25) seconds:
#   run_fuzzer.sh FUZZER ARTIFACT_PREFIX CORPUS [SEED_FOLDER...] [-FLAG=VALUE...]
# New inputs go to CORPUS, which is kept between runs; the seed folders are only read; the flags
# go to libFuzzer. A crash, a sanitizer report or a broken invariant leaves its input under
# ARTIFACT_PREFIX and fails.
set -eu
fuzzer=$1
artifacts=$2
corpus=$3
shift 3
mkdir -p "$corpus" "$(dirname "$artifacts")"
exec "$fuzzer" -max_total_time="${TARN_FUZZ_SECONDS:-25}" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$@"
