#!/usr/bin/env bash
# Runs every benchmark of the release build and prints their table.
set -euo pipefail
BUILD="$1"; shift
for b in "$BUILD"/bench/bench-*; do
  [ -x "$b" ] && "$b" "$@"
done
