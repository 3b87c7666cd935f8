#!/bin/sh
# Runs "$@" with no session bus and no way to reach a keyring.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export HOME="$home" XDG_RUNTIME_DIR="$home" TARVEL_KEYRING=absent TARVEL_KEYRING_HOME="$home"
"$@"
