#!/bin/sh
# Runs one fuzz target over its committed corpus for a few seconds, on inputs of up to 1 MB; skipped with exit
# status 77 where the targets' build was skipped.
# Arguments: the folder of this script, the build folder, the target's name without `fuzz_`, the seconds (3 when
# not given).
set -u
src=$1
bin=$2
target=$3
seconds=${4:-3}

if [ -f "$bin/skipped" ]; then
  echo "fuzz_$target skipped: $(cat "$bin/skipped")"
  exit 77
fi
if [ ! -x "$bin/fuzz_$target" ]; then
  echo "fuzz_$target skipped: this build leaves out what it reads (the kit's target needs Qt 6)"
  exit 77
fi
# New inputs go to a scratch folder, never into the committed corpus.
scratch="$bin/scratch_$target"
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
echo "== fuzz_$target over corpus/$target for $seconds s"
if "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -max_len=1048576 -print_final_stats=1 \
    -artifact_prefix="$bin/crash_${target}_" "$scratch" "$src/corpus/$target" > "$bin/$target.log" 2>&1; then
  grep -E '^stat::number_of_executed_units' "$bin/$target.log"
else
  tail -n 40 "$bin/$target.log"
  echo "fuzz_$target failed; the input is kept as $bin/crash_${target}_*"
  exit 1
fi
