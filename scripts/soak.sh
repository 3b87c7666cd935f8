#!/usr/bin/env bash
# SIGKILLs the real app at random moments (a data run, the system batch, an issue's extraction)
# round after round for MINUTES, each round with a new seed, checking after every kill that the
# stored files are whole and that a run without faults repairs. Stops at the first failure and
# prints the seed that replays it. Usage: soak.sh BUILD_DIR MINUTES
set -euo pipefail
BUILD="$(realpath -m "$1")"; MINUTES="${2:-30}"
KILLS="${SOAK_KILLS:-5}" # per moment and round
end=$(( $(date +%s) + MINUTES * 60 ))
rounds=0
while [ "$(date +%s)" -lt "$end" ]; do
  seed=$(( (RANDOM << 15 | RANDOM) ))
  if ! TARVEL_KILL_SEED="$seed" TARVEL_KILLS="$KILLS" "$BUILD/tests/e2e" --gtest_filter='*RandomKills*' \
      --gtest_brief=1 >"$BUILD/soak-last.log" 2>&1; then
    grep -E '^\[  FAILED|Failure|Expected|Which is|after kill' "$BUILD/soak-last.log" | head -n 40 || true
    echo "soak: FAILED in round $((rounds + 1)); replay with TARVEL_KILL_SEED=$seed TARVEL_KILLS=$KILLS" \
      "$BUILD/tests/e2e --gtest_filter='*RandomKills*' (log: $BUILD/soak-last.log)"
    exit 1
  fi
  rounds=$((rounds + 1))
  echo "soak: round $rounds, seed $seed: $((KILLS * 3)) kills, every file whole, repaired"
done
echo "soak: $rounds rounds, $((rounds * KILLS * 3)) kills in $MINUTES min, nothing lost"
