#!/usr/bin/env bash
# Runs every benchmark of the release build and prints their table.
set -euo pipefail
BUILD="$1"; shift
for b in "$BUILD"/bench/bench-*; do
  [ -x "$b" ] && "$b" "$@"
done
# The pages' first screen in Chromium (needs the page tests' npm packages from ./run setup).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if command -v node >/dev/null && [ -d "$ROOT/tests/pages/node_modules" ]; then
  node "$ROOT/bench/pages/first-screen.mjs"
fi
