#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time on its seed corpus:
# the GIF reader and decoder on fuzz/corpus, the whole program on
# fuzz/program_corpus. FUZZ_SECONDS sets the time of each (60 by default).
# fuzz/make_gif_seeds.py makes the seeds of fuzz/corpus for the rows below
# the screen, which a campaign reaches only after a long while.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target gif_fuzz program_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run TARGET SEEDS MAX_LEN: fuzzes a copy of the seeds; crash artefacts go to
# $work/artifacts (the program target runs its inputs in a directory of its own).
run() {
  local target=$1 seeds=$2 max_len=$3
  mkdir -p "$work/$target" "$work/artifacts"
  cp "$seeds"/* "$work/$target"/
  echo "== $target for ${SECONDS_TO_RUN}s on $(ls "$seeds" | wc -l) seeds"
  if ! TMPDIR="$work" "./build-fuzz/fuzz/$target" -max_total_time="$SECONDS_TO_RUN" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/$target"; then
    for artefact in "$work"/artifacts/*; do
      [ -e "$artefact" ] && echo "artefact: $(basename "$artefact"): $(base64 -w0 "$artefact")"
    done
    return 1
  fi
}

run gif_fuzz fuzz/corpus 65536
run program_fuzz fuzz/program_corpus 32768
