#!/bin/sh
# Installs the build into a staging folder and checks what `cmake --install`
# puts there: the executable, the login entry (desktop-file-validate) and the
# timer with its service (systemd-analyze verify, where systemd is there).
# usage: packaging_test.sh BUILD_FOLDER
set -eu
build=$1
stage=$(mktemp -d "${TMPDIR:-/tmp}/memoran-install-XXXXXX")
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage cmake --install "$build" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
root=$stage$prefix

for f in bin/memoran etc/xdg/autostart/memoran-notify.desktop \
    lib/systemd/user/memoran-notify.service lib/systemd/user/memoran-notify.timer \
    share/icons/hicolor/scalable/apps/memoran.svg; do
    [ -f "$root/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
[ -x "$root/bin/memoran" ] || { echo "bin/memoran is not executable" >&2; exit 1; }

entry=$root/etc/xdg/autostart/memoran-notify.desktop
desktop-file-validate "$entry"
grep -qx "Exec=$prefix/bin/memoran --notify" "$entry" || {
    echo "the login entry does not run $prefix/bin/memoran --notify" >&2
    exit 1
}

units=$root/lib/systemd/user
grep -qx "ExecStart=$prefix/bin/memoran --notify" "$units/memoran-notify.service" || {
    echo "the service does not run $prefix/bin/memoran --notify" >&2
    exit 1
}
grep -qx "OnCalendar=\*-\*-\* 08:00:00" "$units/memoran-notify.timer"
grep -qx "Persistent=true" "$units/memoran-notify.timer"

if command -v systemd-analyze >/dev/null 2>&1; then
    # verify wants the command to exist: point the staged service at the
    # staged executable.
    sed -i "s|^ExecStart=$prefix/bin/memoran|ExecStart=$root/bin/memoran|" \
        "$units/memoran-notify.service"
    mkdir -p "$stage/run"
    XDG_RUNTIME_DIR=$stage/run systemd-analyze --user verify \
        "$units/memoran-notify.timer" "$units/memoran-notify.service"
else
    echo "systemd-analyze not found: the units were not verified"
fi
echo "installed and valid"
