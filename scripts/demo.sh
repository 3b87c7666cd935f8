#!/usr/bin/env bash
# Starts the demo server on a free loopback port and the app against it, in a window.
# Without a display the app runs headless on Qt's offscreen platform, prints what a person
# would see and writes screenshots of the launch image, the advertisement and the start tab;
# with --script FILE it runs the window offscreen and the script taps through it.
# Extra arguments go to the app.
set -euo pipefail
BUILD="$1"; shift
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="$(mktemp -d /tmp/tarvel-demo.XXXXXX)"
SERVER_LOG="$WORK/server.log"

# Everything the app checks is published as in a production build, by tarvel-package in a copy
# of the server's data: a key pair made for this run (kept outside the served folder), the
# template folder packed into its archive, then the package lists, the template archive and the
# magazine issues signed. The server signs nothing: it serves what was published. The public
# half goes into the app's settings.
DATA="$WORK/data"
cp -r "$ROOT/server/data" "$DATA"
# The sample's start advertisements last milliseconds, so that the tests move on at once; a
# player trying the demo sees one, and its skip control, for three seconds.
sed -i -E '/adverts\/(fullpage|trailer_still)_/ s/"time": [0-9]+/"time": 3000/' "$DATA"/app/applications/*.json
TOOL="$BUILD/tools/package/tarvel-package"
PUBLISH_LOG="$WORK/publish.log"
PACKAGE_KEY="$("$TOOL" keygen "$WORK")"
publish() { "$TOOL" "$@" >>"$PUBLISH_LOG" 2>&1 || { echo "publishing failed (tarvel-package $1): see $PUBLISH_LOG" >&2; exit 1; }; }
for template in "$DATA"/app/templates/*/; do
  if [ -d "$template" ]; then publish pack "$template" "${template%/}.zip"; fi
done
publish sign --key "$WORK/package-key.pem" "$DATA/package" \
  --archives "$DATA/app/templates" --archives "$DATA/magazines/issues"
publish sign --key "$WORK/package-key.pem" "$DATA/package/debug"
publish verify --public-key "$WORK/package-key.pub" "$DATA/package" \
  --archives "$DATA/app/templates" --archives "$DATA/magazines/issues"
# The admin routes (/admin/*) answer only requests that carry this token in X-Admin-Token.
ADMIN_TOKEN="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
"$BUILD/server/tarvel-demo-server" --port 0 --data "$DATA" --db "$WORK/accounts.db" \
  --admin-token "$ADMIN_TOKEN" >"$SERVER_LOG" 2>&1 &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q listening "$SERVER_LOG" && break; sleep 0.05; done
ORIGIN="$(grep -o 'http://127.0.0.1:[0-9]*' "$SERVER_LOG" | head -n1)"
echo "demo server: $ORIGIN (log: $SERVER_LOG)"
echo "admin token: $ADMIN_TOKEN (send a notification: curl -H 'X-Admin-Token: $ADMIN_TOKEN' -H 'Content-Type: application/json' -d '{\"payload\":{\"data\":{\"action\":\"showTab\",\"target\":\"2\"}}}' $ORIGIN/admin/push)"

sed -e "s|http://127.0.0.1:8080|$ORIGIN|g" -e "s|\"packageKey\": *\"\"|\"packageKey\": \"$PACKAGE_KEY\"|" \
  "$BUILD/app/bundle/settings.json" >"$WORK/settings.json"
echo "published with tarvel-package: package lists, template archive and magazine issues signed with a fresh Ed25519 key (public half: $PACKAGE_KEY; log: $PUBLISH_LOG)"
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
      # The wait dialog has no title: the window draws none, so neither does this.
      *'"dialog":"progress"'*) title="$(field "$line" title)"; echo "  [progress] ${title:+$title: }$(field "$line" message)" ;;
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

SCRIPTED=no
for arg in "$@"; do [ "$arg" = --script ] && SCRIPTED=yes; done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "$SCRIPTED" = yes ]; then
  echo "no display: the script runs the window on the offscreen platform for at most ${DEMO_SECONDS:-120} s"
  echo "(the app's own diagnostics go to $WORK/app.log)"
  QT_QPA_PLATFORM=offscreen "$BUILD/app/tarvel-app" "${ARGS[@]}" --run-for "${DEMO_SECONDS:-120}" "$@" 2>"$WORK/app.log" | narrate \
    || echo "the script stopped: see $WORK/app.log"
elif [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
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
for issue in "$WORK/storage/magazines"/*/; do
  [ -f "$issue/data.json" ] && echo "magazine issue on the device: $(basename "$issue") (its archive's signature checked)"
done
echo "storage folder: $WORK/storage"
