#!/bin/sh
# Installs the build into a staging folder and checks what `cmake --install`
# puts there: the executable, the manual, the menu entry and the login entry
# (desktop-file-validate), the AppStream entry (appstreamcli), the icon in
# every size, and the timer with its service (systemd-analyze verify, where
# systemd is there).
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
    share/icons/hicolor/scalable/apps/memoran.svg \
    share/applications/org.memoraku.memoraku.desktop \
    share/metainfo/org.memoraku.memoraku.metainfo.xml \
    share/man/man1/memoran.1.gz share/doc/memoraku/copyright share/doc/memoraku/changelog.gz \
    "share/doc/memoraku/【ユーザーマニュアル】Memoraku.pdf"; do
    [ -f "$root/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
[ -x "$root/bin/memoran" ] || { echo "bin/memoran is not executable" >&2; exit 1; }

entry=$root/etc/xdg/autostart/memoran-notify.desktop
desktop-file-validate "$entry"
grep -qx "Exec=$prefix/bin/memoran --notify" "$entry" || {
    echo "the login entry does not run $prefix/bin/memoran --notify" >&2
    exit 1
}

menu=$root/share/applications/org.memoraku.memoraku.desktop
desktop-file-validate "$menu"
grep -qx "Exec=$prefix/bin/memoran" "$menu" || {
    echo "the menu entry does not run $prefix/bin/memoran" >&2
    exit 1
}
grep -qx "Name\[ja\]=メモラク" "$menu"
grep -qx "Name=Memoraku" "$menu"
appstreamcli validate --no-net --pedantic "$root/share/metainfo/org.memoraku.memoraku.metainfo.xml"

for side in 48 128 256; do
    png=$root/share/icons/hicolor/${side}x$side/apps/memoran.png
    file -b "$png" | grep -q "PNG image data, $side x $side," || {
        echo "not a $side px PNG: $png" >&2
        exit 1
    }
done
pdfinfo "$root/share/doc/memoraku/【ユーザーマニュアル】Memoraku.pdf" | grep -q '^Pages:'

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
