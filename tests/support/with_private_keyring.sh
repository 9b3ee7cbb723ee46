#!/bin/sh
# Runs a test inside a session bus of its own with an unlocked
# gnome-keyring-daemon (the Secret Service), its home and keyrings in a
# temporary folder that is removed afterwards: the user's keyring and home
# are never touched. The test sees MEMORAKU_TEST_KEYRING=1.
# usage: with_private_keyring.sh PROGRAM [ARGUMENT...]
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
export XDG_RUNTIME_DIR="$home/run" MEMORAKU_TEST_KEYRING=1
# The daemon makes the login keyring with the password it reads, unlocked,
# and ends with the session bus.
dbus-run-session -- sh -c '
    printf %s "keyring-password-of-the-test" |
        gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' keyring "$@"
