#!/usr/bin/env bash
# Runs a libFuzzer campaign on one fuzz target for a number of minutes:
#
#   bash scripts/fuzz.sh TARGET MINUTES [LIBFUZZER_OPTIONS...]
#
# Builds the target in build-fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (installing clang with apt-get when it is missing),
# runs it at the lowest priority, merges the inputs that reached new code into
# fuzz/corpus/TARGET/ (kept minimal, see below) and copies every crash,
# leak, timeout or out-of-memory input to fuzz/reproducers/TARGET/. The targets are
# the fuzz_* programs of fuzz/CMakeLists.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET MINUTES [LIBFUZZER_OPTIONS...]" >&2
  exit 2
fi
target=$1
minutes=$2
shift 2
corpus=$root/fuzz/corpus/$target
if [ ! -d "$corpus" ]; then
  echo "no seed corpus $corpus; targets: $(ls "$root/fuzz/corpus" | tr '\n' ' ')" >&2
  exit 2
fi

fuzzer_runtime() { ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; }
if ! command -v clang++ >/dev/null || ! fuzzer_runtime; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

build=$root/build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_FUZZ=ON \
    -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCHMARKS=OFF "${launcher[@]}"
fi
nice -n 19 cmake --build "$build" --target "$target" -j 2

# libFuzzer writes what it finds into the first folder; the repository's corpus is only
# read during the run.
run=$build/runs/$target-$(date -u +%Y%m%dT%H%M%SZ)
mkdir -p "$run/found" "$run/artifacts"
dict=()
[ -f "$root/fuzz/dict/$target.dict" ] && dict=(-dict="$root/fuzz/dict/$target.dict")
status=0
nice -n 19 "$build/bin/$target" "$run/found" "$corpus" -max_total_time=$((minutes * 60)) \
  -print_final_stats=1 -artifact_prefix="$run/artifacts/" -timeout=25 -rss_limit_mb=2048 \
  "${dict[@]}" "$@" 2>&1 | tee "$run/log" || status=$?

# The named seeds stay; the inputs libFuzzer named (by their SHA-1) are chosen again among
# the old ones and the new finds: the fewest that reach every edge reached (counters
# off, so that reaching an edge more often does not keep an input).
echo "== merging new coverage into fuzz/corpus/$target"
before=$(ls "$corpus" | wc -l)
hashed='^[0-9a-f]{40}$'
mkdir -p "$run/merged" "$run/previous"
for f in "$corpus"/*; do
  if basename "$f" | grep -Eq "$hashed"; then mv "$f" "$run/previous/"; else cp "$f" "$run/merged/"; fi
done
if nice -n 19 "$build/bin/$target" -merge=1 -use_counters=0 "$run/merged" "$run/previous" "$run/found" \
  >"$run/merge.log" 2>&1; then
  for f in "$run/merged"/*; do
    if basename "$f" | grep -Eq "$hashed"; then cp "$f" "$corpus/"; fi
  done
else
  echo "the merge failed (see $run/merge.log); the corpus stays as it was"
  cp "$run/previous"/. "$corpus/" -r
fi
echo "corpus: $before -> $(ls "$corpus" | wc -l) files"

findings=$(find "$run/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \))
if [ -n "$findings" ]; then
  mkdir -p "$root/fuzz/reproducers/$target"
  cp $findings "$root/fuzz/reproducers/$target/"
  echo "== FINDINGS copied to fuzz/reproducers/$target/:"
  echo "$findings" | xargs -n1 basename
else
  echo "== no crash, leak or timeout"
fi
echo "== summary ($run/log)"
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$run/log" || true
grep -E '^#[0-9]+' "$run/log" | grep -E 'cov: ' | tail -1 || true
exit "$status"
