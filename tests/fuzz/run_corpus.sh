#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer and runs each over its committed corpus for a
# few seconds, four at a time, on inputs of up to 1 MB. Where clang or libFuzzer is missing the run
# is skipped with exit status 77.
# Arguments: the folder of this script, the build folder, the CMake program, the generator,
# the seconds per target (3 when not given).
set -u
src=$1
bin=$2
cmake_program=$3
generator=$4
seconds=${5:-3}

cxx=$(command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "fuzz corpus run skipped: clang++ not found (install clang and libclang-rt-14-dev)"
  exit 77
fi
mkdir -p "$bin" || exit 1
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$bin/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer "$bin/probe.cpp" -o "$bin/probe" > "$bin/probe.log" 2>&1; then
  echo "fuzz corpus run skipped: $cxx cannot link libFuzzer (install libclang-rt-14-dev)"
  exit 77
fi

"$cmake_program" -S "$src" -B "$bin" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug > "$bin/configure.log" 2>&1 ||
  { cat "$bin/configure.log"; exit 1; }
"$cmake_program" --build "$bin" -j 4 || exit 1

# Four targets at a time (the build's share of the machine); each one's lines are printed in the order of the list.
targets="operator_text space_group structure_file magnetic_setting magnetic_block keyword_line pattern_file data_file
magnetic_cif reflection_file control_file fourier_input runpull_options profile_file plotvane_preferences
plotvane_irf_file plotvane_peak_file instrument_runs"
run_target() {
  target=$1
  # New inputs go to a scratch folder, never into the committed corpus.
  scratch="$bin/scratch_$target"
  rm -rf "$scratch" && mkdir -p "$scratch"
  if "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -max_len=1048576 -print_final_stats=1 \
      -artifact_prefix="$bin/crash_${target}_" "$scratch" "$src/corpus/$target" > "$bin/$target.log" 2>&1; then
    echo 0 > "$bin/$target.status"
  else
    echo 1 > "$bin/$target.status"
  fi
}
running=0
for target in $targets; do
  rm -f "$bin/$target.status"
  run_target "$target" &
  running=$((running + 1))
  if [ $running -eq 4 ]; then
    wait
    running=0
  fi
done
wait

status=0
for target in $targets; do
  echo "== fuzz_$target over corpus/$target for $seconds s"
  if [ "$(cat "$bin/$target.status" 2>/dev/null)" != 0 ]; then
    tail -n 40 "$bin/$target.log"
    echo "fuzz_$target failed; the input is kept as $bin/crash_${target}_*"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$bin/$target.log"
  fi
done
exit $status
