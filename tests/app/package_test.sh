#!/bin/sh
# Builds the Debian package with cpack, checks it with lintian (no error, no
# warning), unpacks it with dpkg-deb -x and checks where its files land, what
# it depends on, that one version runs through it and that its copyright
# names every font the manual embeds; then starts the
# unpacked program offscreen as an installation and as a portable copy and
# checks where each keeps its data.
# usage: package_test.sh BUILD_FOLDER
set -eu
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/memoran-package-XXXXXX")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() {
    echo "$*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
}
deb=$(ls "$scratch"/out/memoraku_*.deb)
root=$scratch/root
dpkg-deb -x "$deb" "$root"

# Debian's own checker: information tags are shown, errors and warnings fail.
lintian --display-level ">=pedantic" --fail-on error,warning "$deb" \
    || fail "lintian found errors or warnings"
echo "lintian: no error, no warning"

manual="usr/share/doc/memoraku/【ユーザーマニュアル】Memoraku.pdf"
for f in usr/bin/memoran "$manual" \
    usr/share/doc/memoraku/copyright usr/share/doc/memoraku/changelog.gz \
    usr/share/man/man1/memoran.1.gz \
    usr/share/applications/org.memoraku.memoraku.desktop \
    usr/share/metainfo/org.memoraku.memoraku.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/memoran.svg \
    usr/share/icons/hicolor/48x48/apps/memoran.png \
    usr/share/icons/hicolor/128x128/apps/memoran.png \
    usr/share/icons/hicolor/256x256/apps/memoran.png \
    etc/xdg/autostart/memoran-notify.desktop \
    usr/lib/systemd/user/memoran-notify.service usr/lib/systemd/user/memoran-notify.timer; do
    [ -f "$root/$f" ] || fail "not in the package: $f"
done
# Nothing of the build, the tests or the benchmarks comes along.
unexpected=$(cd "$root" && find . -type f | grep -v -e '^./usr/bin/memoran$' \
    -e '^./usr/share/' -e '^./etc/xdg/autostart/' -e '^./usr/lib/systemd/user/' || true)
[ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"
grep -qx "Exec=/usr/bin/memoran" "$root/usr/share/applications/org.memoraku.memoraku.desktop" \
    || fail "the menu entry does not run /usr/bin/memoran"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6widgets6 libqt6svg6 libicu72 libebook-contacts-1.2-4 \
    qt6-qpa-plugins fonts-noto-cjk; do
    echo "$depends" | grep -q "$p" || fail "Depends lacks $p"
done
# The libraries opened when a feature is first used, which dpkg-shlibdeps
# does not see: each comes from a package the package depends on.
while read -r soname package _; do
    owners=$(dpkg -S "*/$soname" 2>/dev/null | cut -d: -f1 | sort -u)
    [ -n "$owners" ] || fail "no installed package holds $soname"
    echo "$owners" | grep -qx "$package" || fail "$soname is not in $package but in: $owners"
    echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$package" \
        || fail "the program opens $soname, but Depends lacks $package"
done <"$build/opened_libraries.txt"
[ "$(dpkg-deb -f "$deb" Package)" = memoraku ] || fail "the package is not named memoraku"
echo "$depends" | grep -q qt6-translations-l10n || fail "Depends lacks qt6-translations-l10n"

# A description in lines of its own, not a list joined with ";".
dpkg-deb -f "$deb" Description | grep -n '^ *;' && fail "the description has lines starting with ;"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/xdg/autostart/memoran-notify.desktop \
    || fail "the login entry is not a conffile"

# One version: the package's, the program's, the changelog's, the man page's
# and the AppStream release's.
version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/usr/bin/memoran" --version)" = "memoran (Memoraku) $version" ] \
    || fail "memoran --version does not say $version"
zcat "$root/usr/share/doc/memoraku/changelog.gz" | head -n 1 | grep -q "^memoraku ($version) " \
    || fail "the changelog's newest entry is not $version"
zcat "$root/usr/share/man/man1/memoran.1.gz" | head -n 1 | grep -q "\"Memoraku $version\"" \
    || fail "the man page is not of $version"
metainfo=$root/usr/share/metainfo/org.memoraku.memoraku.metainfo.xml
grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$metainfo" \
    || fail "the AppStream entry has no release $version"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refused the metainfo"

# Every font the manual embeds is a shipped third-party part: its name
# (without the subset prefix and the style) is in the copyright file.
names=$(tr -d ' \n' <"$root/usr/share/doc/memoraku/copyright" | tr 'A-Z' 'a-z')
for font in $(pdffonts "$root/$manual" | tail -n +3 | awk '{print $1}' | sed 's/^[A-Z]*+//; s/-.*//' | sort -u); do
    echo "$names" | grep -q "$(echo "$font" | tr 'A-Z' 'a-z')" \
        || fail "the manual embeds $font, which the copyright file does not name"
done

# Start-up as far as the calendar shown, boxes answered and logged.
start() {
    executable=$1
    shift
    env -u MEMORAKU_HOME QT_QPA_PLATFORM=offscreen MEMORAKU_TODAY=2026-12-18 \
        MEMORAKU_EXIT_WHEN_SHOWN=1 MEMORAKU_BOX_LOG="$scratch/boxes.log" \
        XDG_DATA_HOME="$scratch/user-data" XDG_RUNTIME_DIR="$scratch/run" \
        "$@" "$executable"
}
mkdir -p "$scratch/run"
chmod 700 "$scratch/run"
user_data=$scratch/user-data/Memoran

# Installed: the data go to the user's folder, nothing lands beside it.
start "$root/usr/bin/memoran"
[ -f "$user_data/DataCabinet/記念日マスタ.dat" ] || fail "no data in the user's folder"
[ -f "$user_data/顔写真書庫/No_Data.JPG" ] || fail "no photo folder in the user's folder"
[ ! -e "$root/usr/bin/DataCabinet" ] || fail "an installation wrote beside itself"
master=$(cksum <"$user_data/DataCabinet/記念日マスタ.dat")

# A portable copy keeps its data beside itself.
mkdir "$scratch/portable"
cp "$root/usr/bin/memoran" "$scratch/portable/"
start "$scratch/portable/memoran"
[ -f "$scratch/portable/DataCabinet/記念日マスタ.dat" ] || fail "a portable copy kept no data"
[ "$(cksum <"$user_data/DataCabinet/記念日マスタ.dat")" = "$master" ] \
    || fail "a portable copy touched the user's folder"

# A copy in a folder it cannot write to uses the user's folder. Run as root,
# the override of modes is dropped from the bounding set for the start.
mkdir "$scratch/read-only"
cp "$root/usr/bin/memoran" "$scratch/read-only/"
chmod 555 "$scratch/read-only"
rm -rf "$user_data"
if command -v setpriv >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
    start "$scratch/read-only/memoran" setpriv --bounding-set=-dac_override,-dac_read_search
else
    start "$scratch/read-only/memoran"
fi
[ -f "$user_data/DataCabinet/記念日マスタ.dat" ] || fail "a read-only copy kept no data"
[ ! -e "$scratch/read-only/DataCabinet" ] || fail "a read-only copy wrote beside itself"
echo "package laid out and started"
