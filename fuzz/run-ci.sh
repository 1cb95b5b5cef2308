#!/usr/bin/env bash
# Builds the fuzz targets with clang 14 (libFuzzer, ASan, UBSan), replays the
# seed corpus, then runs each target for a fixed number of inputs from a
# fixed seed, so that every run of CI tries the same inputs. Any crash, leak,
# time-out (5 s per input) or broken invariant makes it exit non-zero.
#
#   fuzz/run-ci.sh                  about a minute per target
#   FUZZ_RUNS_IMPORT=1000 FUZZ_RUNS_EXPORT=1000 FUZZ_RUNS_ACCOUNT=1000 fuzz/run-ci.sh   a quick check
#
# Needs clang-14 and libclang-rt-14-dev. What a run finds is written to
# build-fuzz/artifacts/; once fixed, the input belongs in fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FUZZ_BUILD:-build-fuzz}
runs_import=${FUZZ_RUNS_IMPORT:-60000}
runs_export=${FUZZ_RUNS_EXPORT:-160000}
runs_account=${FUZZ_RUNS_ACCOUNT:-40000}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DLUM_TESTS=ON
fi
cmake --build "$build" --target fuzz_import fuzz_export fuzz_account

work=$(mktemp -d "${TMPDIR:-/tmp}/lum-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/import" "$work/export" "$work/account" "$build/artifacts"
# The example file is a seed too; it is copied, never written into.
cp examples/*.ged "$work/import/"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
common=(-timeout=5 -artifact_prefix="$build/artifacts/")

echo "== replaying the corpus"
"$build/fuzz/fuzz_import" "${common[@]}" fuzz/corpus/import/* "$work"/import/*
"$build/fuzz/fuzz_export" "${common[@]}" fuzz/corpus/export/*
"$build/fuzz/fuzz_account" "${common[@]}" fuzz/corpus/import/* "$work"/import/*

echo "== fuzz_import: $runs_import inputs"
"$build/fuzz/fuzz_import" "${common[@]}" -runs="$runs_import" -seed=1 -dict=fuzz/import.dict \
  -print_final_stats=1 "$work/import" fuzz/corpus/import
echo "== fuzz_export: $runs_export inputs"
"$build/fuzz/fuzz_export" "${common[@]}" -runs="$runs_export" -seed=1 -dict=fuzz/export.dict \
  -print_final_stats=1 "$work/export" fuzz/corpus/export
echo "== fuzz_account: $runs_account inputs"
cp "$work"/import/* "$work/account/"
"$build/fuzz/fuzz_account" "${common[@]}" -runs="$runs_account" -seed=1 -dict=fuzz/import.dict \
  -print_final_stats=1 "$work/account" fuzz/corpus/import
echo "== fuzzing: no crash, leak, time-out or broken invariant"
