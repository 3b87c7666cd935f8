#!/usr/bin/env bash
# Starts the demo server on a free loopback port and the app against it, in a window.
# Without a display the app runs headless on Qt's offscreen platform, prints what a person
# would see and writes screenshots of the launch image, the advertisement and the start tab.
# Extra arguments go to the app.
set -euo pipefail
BUILD="$1"; shift
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="$(mktemp -d /tmp/tarvel-demo.XXXXXX)"
SERVER_LOG="$WORK/server.log"

# The package is published as in a production build: a key pair made for this run by
# tarvel-package, the lists signed by it in a copy of the server's data, the public half into
# the app's settings. The server still signs the template archives it packs on the fly.
DATA="$WORK/data"
cp -r "$ROOT/server/data" "$DATA"
PACKAGE_KEY="$("$BUILD/tools/package/tarvel-package" keygen "$WORK")"
for list in "$DATA/package" "$DATA/package/debug"; do
  "$BUILD/tools/package/tarvel-package" sign --key "$WORK/package-key.pem" "$list" 2>>"$WORK/publish.log" >/dev/null
done
# The admin routes (/admin/*) answer only requests that carry this token in X-Admin-Token.
ADMIN_TOKEN="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
"$BUILD/server/tarvel-demo-server" --port 0 --data "$DATA" --db "$WORK/accounts.db" \
  --admin-token "$ADMIN_TOKEN" --package-key "$WORK/package-key.pem" >"$SERVER_LOG" 2>&1 &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q listening "$SERVER_LOG" && break; sleep 0.05; done
ORIGIN="$(grep -o 'http://127.0.0.1:[0-9]*' "$SERVER_LOG" | head -n1)"
echo "demo server: $ORIGIN (log: $SERVER_LOG)"
echo "admin token: $ADMIN_TOKEN (send a notification: curl -H 'X-Admin-Token: $ADMIN_TOKEN' -H 'Content-Type: application/json' -d '{\"payload\":{\"data\":{\"action\":\"showTab\",\"target\":\"2\"}}}' $ORIGIN/admin/push)"

sed -e "s|http://127.0.0.1:8080|$ORIGIN|g" -e "s|\"packageKey\": *\"\"|\"packageKey\": \"$PACKAGE_KEY\"|" \
  "$BUILD/app/bundle/settings.json" >"$WORK/settings.json"
[ -n "$PACKAGE_KEY" ] && echo "template package signed with a fresh Ed25519 key (public half: $PACKAGE_KEY)"
ARGS=(--settings "$WORK/settings.json" --storage "$WORK/storage" --documents "$WORK/documents")

# One JSON line of the headless app → what a person would see.
field() { printf '%s' "$1" | grep -o "\"$2\":\"[^\"]*\"" | head -n1 | cut -d'"' -f4; }
buttons() { printf '%s' "$1" | grep -o '"buttons":\[[^]]*\]' | cut -d'[' -f2 | tr -d ']"' | sed 's/,/ | /g'; }
narrate() {
  while IFS= read -r line; do
    case "$line" in
      *'"dialog":"alert"'*) echo "  [alert] $(field "$line" title): $(field "$line" message)  [$(buttons "$line")]" ;;
      *'"dialog":"sheet"'*) echo "  [sheet] $(field "$line" message)  [$(buttons "$line")]" ;;
      *'"dialog":"answer"'*) echo "  (answered: button $(printf '%s' "$line" | grep -o '"button":[0-9]*' | cut -d: -f2))" ;;
      *'"dialog":"progress"'*) echo "  [progress] $(field "$line" title) $(field "$line" message)" ;;
      *'"dialog":"progressUpdate"'*) ;;
      *'"dialog":"dismiss"'*) ;;
      *'"dialog":"toast"'*) echo "  [toast] $(field "$line" message)" ;;
      *'"event":"step"'*) echo "start-up: $(field "$line" name)" ;;
      *'"event":"startupComplete"'*) echo "start-up complete: the advertisement is gone, the start tab shows the home page" ;;
      *'"event":"screenshot"'*) echo "  screenshot written: $(field "$line" file)" ;;
      *'"event":"openExternal"'*) echo "  opens outside the app: $(field "$line" url)" ;;
      *'"event":"started"'*) echo "the app started; the launch image is on screen" ;;
      *) echo "  $line" ;;
    esac
  done
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  SHOTS="$WORK/screenshots"
  echo "no display: running headless on the offscreen platform for ${DEMO_SECONDS:-20} s"
  ARGS+=(--headless --run-for "${DEMO_SECONDS:-20}" --screenshot-dir "$SHOTS")
  echo "(the app's own diagnostics go to $WORK/app.log)"
  "$BUILD/app/tarvel-app" "${ARGS[@]}" "$@" 2>"$WORK/app.log" | narrate
  echo "screenshots (launch image, advertisement, start tab):"
  for shot in launch advertisement start-tab; do
    if [ -f "$SHOTS/$shot.png" ]; then echo "  $SHOTS/$shot.png"; else echo "  $shot: not reached"; fi
  done
else
  "$BUILD/app/tarvel-app" "${ARGS[@]}" "$@"
fi
if [ -d "$WORK/storage/html" ]; then
  echo "working copy of the templates: $(find "$WORK/storage/html" -type f | wc -l) files in $WORK/storage/html"
  [ -f "$WORK/storage/html/css/custom.css" ] && echo "  with this build's custom.css from the package server"
fi
echo "storage folder: $WORK/storage"
