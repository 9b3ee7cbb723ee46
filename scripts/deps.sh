#!/usr/bin/env bash
# Installs the Debian packages that are missing. "run": what building and
# running the program needs; "test": that and what the tests add.
# Only missing packages are installed, so a second run is quick.
set -euo pipefail

run_packages=(
    # build
    cmake ninja-build g++ pkg-config
    # libraries; cairo and pango for the PDFs (the month sheet and the manual)
    qt6-base-dev qt6-qpa-plugins qt6-svg-dev libicu-dev
    libcairo2-dev libpango1.0-dev
    # CalDAV publishing: the password in the desktop's keyring (Secret Service)
    qtkeychain-qt6-dev
    # fonts for Japanese text
    fonts-noto-cjk
    # the desktop's programs for files and folders
    xdg-utils
    # Qt's own dialogs in Japanese (qtbase_ja.qm)
    qt6-translations-l10n
    # Evolution's vCard parser, for the contacts' .vcf files
    libebook-contacts1.2-dev
)

test_packages=(
    # unit tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # the checks before the build: the sources' format, the layers (Python)
    clang-format python3
    # a display with a window manager for screen checks, input and screenshots
    xvfb xauth openbox xdotool wmctrl imagemagick
    # an unprivileged run for files whose mode stops a user (setpriv)
    util-linux
    # independent readers of our workbooks, calendar files and PDFs;
    # LibreOffice prints a workbook to PDF as a user's spreadsheet would
    python3-xlrd gnumeric python3-icalendar khal poppler-utils libreoffice-calc-nogui
    # libgsf's compound file and libical's calendar lines, which ours are
    # compared with
    libgsf-1-dev libical-dev
    # CalDAV: a server of the tests' own, its htpasswd user and TLS
    # certificate, and an independent client to read it back
    radicale python3-caldav apache2-utils openssl
    # the CalDAV password in a private keyring: the Secret Service and the
    # desktop's own tool that looks it up
    gnome-keyring libsecret-tools
    # helgrind, for the calendar composed on several threads
    valgrind
    # the time zones the clock's tests run in
    tzdata
    # memoran --notify: a private session bus (dbus-run-session), our own
    # notification server in Python, the login entry's and the units' checkers
    dbus dbus-daemon python3-dbus python3-gi desktop-file-utils systemd
    # the manual read back (pdfinfo, pdftotext, pdfimages, pdffonts), the
    # AppStream entry's checker, the Debian package's tools
    poppler-utils appstream dpkg-dev file lintian
    # the sanitizer build and the fuzzers: clang with libFuzzer and the
    # sanitizers' runtimes
    clang libclang-rt-14-dev
)

case "${1:-}" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: deps.sh run|test" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "deps.sh: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "deps.sh: missing packages and neither root nor sudo: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
