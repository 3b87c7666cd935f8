#!/usr/bin/env bash
# Starts the demo server on a free loopback port and the app against it.
# Without a display the app runs headless on Qt's offscreen platform and prints what a person
# would see; extra arguments go to the app.
set -euo pipefail
BUILD="$1"; shift
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="$(mktemp -d /tmp/tarvel-demo.XXXXXX)"
SERVER_LOG="$WORK/server.log"

"$BUILD/server/tarvel-demo-server" --port 0 --data "$ROOT/server/data" --db "$WORK/accounts.db" >"$SERVER_LOG" 2>&1 &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q listening "$SERVER_LOG" && break; sleep 0.05; done
ORIGIN="$(grep -o 'http://127.0.0.1:[0-9]*' "$SERVER_LOG" | head -n1)"
echo "demo server: $ORIGIN (log: $SERVER_LOG)"

sed -e "s|http://127.0.0.1:8080|$ORIGIN|g" "$BUILD/app/bundle/settings.json" >"$WORK/settings.json"
ARGS=(--settings "$WORK/settings.json" --storage "$WORK/storage" --documents "$WORK/documents")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running headless for ${DEMO_SECONDS:-20} s; storage folder: $WORK/storage"
  ARGS+=(--headless --run-for "${DEMO_SECONDS:-20}" --screenshot "$WORK/start-tab.png")
fi
"$BUILD/app/tarvel-app" "${ARGS[@]}" "$@"
if [ -d "$WORK/storage/html" ]; then
  echo "working copy of the templates: $(find "$WORK/storage/html" -type f | wc -l) files in $WORK/storage/html"
  [ -f "$WORK/storage/html/css/custom.css" ] && echo "  with this build's custom.css from the package server"
fi
echo "storage folder: $WORK/storage"
