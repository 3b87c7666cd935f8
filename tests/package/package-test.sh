#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from this build, its metadata checked by
# AppStream, installed with dpkg, and the installed app run headless against the demo server,
# finding its install folder in the data directories. Installing needs root: the test runs when
# TARVEL_PACKAGE_TEST=1 (./run test sets it for root) and is skipped (77) otherwise.
set -euo pipefail
BUILD="$1" SOURCE="$2"
[ "${TARVEL_PACKAGE_TEST:-}" = 1 ] || { echo "skipped: set TARVEL_PACKAGE_TEST=1 to install the package"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "skipped: dpkg -i needs root"; exit 77; }

WORK="$(mktemp -d /tmp/tarvel-package.XXXXXX)"
SERVER_PID="" APP_PID="" INSTALLED_BEFORE=""
dpkg-query -W -f='${Status}' tarvel-app 2>/dev/null | grep -q 'install ok installed' && INSTALLED_BEFORE=1
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -z "$INSTALLED_BEFORE" ] && dpkg -r tarvel-app >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package, and what it holds.
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >/dev/null
DEB="$(ls "$WORK"/out/tarvel-app_*_amd64.deb)"
dpkg-deb -x "$DEB" "$WORK/tree"
for f in usr/bin/tarvel-app usr/share/tarvel-app/bundle/app.json usr/share/tarvel-app/bundle/html/index.html \
    usr/share/tarvel-app/bundle/fonts/Roboto-Regular.ttf usr/share/tarvel-app/bundle/fonts/LICENSE-Roboto.txt \
    usr/share/applications/com.tarvel.companion.desktop usr/share/icons/hicolor/scalable/apps/com.tarvel.companion.svg \
    usr/share/metainfo/com.tarvel.companion.metainfo.xml; do
  [ -e "$WORK/tree/$f" ] || fail "the package lacks $f"
done
if find "$WORK/tree" -name '*gtest*' -o -name 'tarvel-demo-server' | grep -q .; then fail "a test or server file was packaged"; fi
appstreamcli validate-tree --no-net "$WORK/tree" >/dev/null || fail "appstreamcli validate-tree refuses the package's metadata"
desktop-file-validate "$WORK/tree/usr/share/applications/com.tarvel.companion.desktop" || fail "desktop-file-validate refuses the entry"

# Installed on this machine.
dpkg -i "$DEB" >/dev/null || fail "dpkg -i $DEB"
VERSION="$(/usr/bin/tarvel-app --version)"
echo "$VERSION" | grep -q "^tarvel-app " || fail "--version of the installed app: $VERSION"
GAME_ID="$(sed -n 's/.*"id": *"\([^"]*\)".*/\1/p' /usr/share/tarvel-app/bundle/app.json)"
echo "$VERSION" | grep -qF "($GAME_ID)" || fail "--version does not name the installed bundle's game: $VERSION"

# The installed app, headless, against a demo server on a free loopback port.
"$BUILD/server/tarvel-demo-server" --port 0 --data "$SOURCE/server/data" --db "$WORK/accounts.db" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
ORIGIN=""
for _ in $(seq 100); do
  ORIGIN="$(grep -o 'http://127.0.0.1:[0-9]*' "$WORK/server.log" | head -n1 || true)"
  [ -n "$ORIGIN" ] && break
  sleep 0.05
done
[ -n "$ORIGIN" ] || fail "the demo server did not start"
INSTALLED=/usr/share/tarvel-app/bundle
sed "s|http://127.0.0.1:8080|$ORIGIN|g" "$INSTALLED/settings.json" >"$WORK/settings.json"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
# No --install: the app finds the installed bundle itself.
(cd "$WORK" && exec /usr/bin/tarvel-app --headless --settings "$WORK/settings.json" --storage "$WORK/storage" \
  --documents "$WORK/documents" --run-for 60 >"$WORK/app.out" 2>"$WORK/app.err") &
APP_PID=$!
# A deadline, not a delay: done as soon as start-up has completed.
for _ in $(seq 600); do
  grep -q '"event":"startupComplete"' "$WORK/app.out" && break
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.1
done
grep -q '"event":"startupComplete"' "$WORK/app.out" || { cat "$WORK/app.err" >&2; fail "the installed app did not complete its start-up"; }
grep -q '"name":"applicationDataSync"' "$WORK/app.out" || fail "no application data sync"
cmp -s "$WORK/storage/html/language.json" "$INSTALLED/html/language.json" \
  || fail "the working copy does not come from the installed bundle"
echo "package: $(basename "$DEB") installed and started"
