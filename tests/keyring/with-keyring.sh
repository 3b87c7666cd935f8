#!/bin/sh
# Runs "$@" on its own session bus with an unlocked gnome-keyring secret service. The daemon
# ends with the bus when dbus-run-session returns.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home" TARVEL_KEYRING=present TARVEL_KEYRING_HOME="$home"
unset DISPLAY WAYLAND_DISPLAY
dbus-run-session -- sh -c 'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@"
