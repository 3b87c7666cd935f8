#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each for SECONDS on a copy
# of its seed corpus (the committed seeds stay as they are) with its dictionary, if it has one
# (tests/fuzz/dict/NAME.dict). Usage: fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
BUILD="$(realpath -m "$1")"; SECONDS_EACH="${2:-300}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_FUZZ=ON >/dev/null
fi
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
pids=(); names=()
for target in "$BUILD"/tests/fuzz/fuzz-*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name="${target##*/fuzz-}"
  mkdir -p "$WORK/$name"
  cp -r "$ROOT/tests/fuzz/corpus/$name/." "$WORK/$name/" 2>/dev/null || true
  dict=(); [ -f "$ROOT/tests/fuzz/dict/$name.dict" ] && dict=(-dict="$ROOT/tests/fuzz/dict/$name.dict")
  # Undefined behaviour ends the run like a crash, so it is found rather than only logged.
  (cd "$WORK" && UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/tests/sanitizer/ubsan.supp" "$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
      -artifact_prefix="$WORK/$name-" "$WORK/$name" >"$WORK/$name.log" 2>&1) &
  pids+=($!); names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: $(grep -o 'Done [0-9]* runs' "$WORK/${names[$i]}.log" | tail -n1), no crash"
  else
    echo "fuzz ${names[$i]}: FAILED"; tail -n 40 "$WORK/${names[$i]}.log"; failed=1
    mkdir -p "$ROOT/build/fuzz-artifacts" && cp "$WORK/${names[$i]}"-* "$ROOT/build/fuzz-artifacts/" 2>/dev/null || true
  fi
done
exit $failed
