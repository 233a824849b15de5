#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer, the set-up of the targets' corpus cases. Where clang or
# libFuzzer is missing the build is skipped with exit status 77 and leaves the mark `skipped` in the build folder,
# by which each target's case skips too.
# Arguments: the folder of this script, the build folder, the CMake program, the generator.
set -u
src=$1
bin=$2
cmake_program=$3
generator=$4

mkdir -p "$bin" || exit 1
rm -f "$bin/skipped"
cxx=$(command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "fuzz targets' build skipped: clang++ not found (install clang and libclang-rt-14-dev)"
  echo "clang++ not found" > "$bin/skipped"
  exit 77
fi
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$bin/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer "$bin/probe.cpp" -o "$bin/probe" > "$bin/probe.log" 2>&1; then
  echo "fuzz targets' build skipped: $cxx cannot link libFuzzer (install libclang-rt-14-dev)"
  echo "$cxx cannot link libFuzzer" > "$bin/skipped"
  exit 77
fi

"$cmake_program" -S "$src" -B "$bin" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug > "$bin/configure.log" 2>&1 ||
  { cat "$bin/configure.log"; exit 1; }
"$cmake_program" --build "$bin" -j 4
