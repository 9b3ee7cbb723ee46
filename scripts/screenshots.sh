#!/usr/bin/env bash
# Takes the manual's and the README's pictures from the real program: starts
# build/app/memoran under xvfb-run on a prepared data folder with a fixed
# date, drives it with xdotool through the steps below and writes small PNGs
# into resources/screens/. A new panel needs only new steps.
# usage: scripts/screenshots.sh [BUILD_FOLDER [OUT_FOLDER]]
#        (default: build, resources/screens)
# Needs xvfb, xauth, xdotool, imagemagick and poppler-utils (scripts/deps.sh test).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Screen points of the frame at its start-up place (twips / 15, plus the
# frame's own place); the frame itself is cropped out of the whole screen.
readonly frame_crop=934x581+6+5
readonly today=2026-12-18

# One step a line: shot NAME | pdf NAME FILE | click X Y | move X Y | type TEXT |
# key KEY | wait SECONDS. "pdf" draws the first page of FILE, written by the
# program into the data folder's DataCabinet, as NAME.png. A question box is
# answered No with "key Escape".
steps() {
    cat <<'STEPS'
wait 9
shot comment
# The comment's back button opens the upcoming-events window.
click 676 258
wait 2
shot upcoming
click 530 131
move 600 520
shot calendar
click 829 104
shot calendar_month_list
click 549 462
# The shown month as a printable PDF; the offer to open it declined.
click 689 104
wait 1
key Escape
wait 1
pdf calendar_pdf ◆カレンダー_2026年12月.pdf
# Registration: the table, the frequency help, then two input panels.
click 310 30
move 600 520
shot registration
click 882 104
shot registration_hint
click 882 104
click 108 245
shot registration_category
click 325 245
shot registration_date
# List: all occasions, then the year search of the current year.
click 520 30
move 600 520
shot list
click 179 101
shot list_search
# Tools: the screen with its help link, then each panel.
click 720 30
move 480 300
shot tools
click 67 113
shot tools_logic
click 67 154
shot tools_sexagenary
click 67 194
shot tools_settings
click 67 234
wait 1
shot tools_photo
# The date-range transfer: its panel over the empty table, then December
# in both layouts, the offer to open the workbook declined each time.
click 67 353
move 437 294
shot tools_transfer
click 324 294
key ctrl+a
type 2026/12/01
click 437 294
key ctrl+a
type 2026/12/31
click 445 329
wait 1
key Escape
move 600 530
shot tools_transfer_blood_pressure
click 289 335
click 445 329
wait 1
key Escape
move 600 530
shot tools_transfer_events
click 71 433
move 480 300
shot tools_calendar_export
# The calendar server's panel with a family's Nextcloud typed in, not sent.
click 74 474
click 300 285
type https://cloud.example.jp/remote.php/dav/
click 240 311
type hanako
move 480 520
shot tools_calendar_sync
# The kept versions of the master, the newest chosen; nothing restored.
click 74 514
move 320 450
shot tools_backup
STEPS
}

run_steps() {
    local out=$1 raw=$2
    local verb a b
    while read -r verb a b; do
        case "$verb" in
        "" | "#"*) continue ;;
        wait) sleep "$a" ;;
        move) xdotool mousemove "$a" "$b" ;;
        click)
            xdotool mousemove "$a" "$b" click 1
            # Press effects, banners and panels settle within a second.
            sleep 1.2
            ;;
        type) xdotool type --delay 50 "$a${b:+ $b}" ;;
        key) xdotool key "$a" ;;
        pdf)
            pdftoppm -png -r 60 -singlefile "$MEMORAKU_HOME/DataCabinet/$b" "$raw/$a"
            # A thin edge shows the white page on a white page; no dither
            # dots on its flat colours.
            convert "$raw/$a.png" -bordercolor '#a0a0a0' -border 1 -strip +dither -colors 128 \
                "PNG8:$out/$a.png"
            echo "screenshots.sh: $a.png"
            ;;
        shot)
            sleep 0.5
            import -window root "$raw/$a.png"
            convert "$raw/$a.png" -crop "$frame_crop" +repage -strip -colors 128 \
                "PNG8:$out/$a.png"
            echo "screenshots.sh: $a.png"
            ;;
        *)
            echo "screenshots.sh: unknown step $verb" >&2
            return 1
            ;;
        esac
    done < <(steps)
}

if [[ "${1:-}" == --inside ]]; then
    # Under xvfb-run: the program, the steps, the end.
    memoran=$2 out=$3 raw=$4
    "$memoran" >"$raw/memoran.log" 2>&1 &
    pid=$!
    status=0
    run_steps "$out" "$raw" || status=$?
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit "$status"
fi

build=$(cd "${1:-$root/build}" && pwd)
memoran=$build/app/memoran
[[ -x "$memoran" ]] || {
    echo "screenshots.sh: $memoran not found; build it first" >&2
    exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/memoran-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$(mkdir -p "${2:-$root/resources/screens}" && cd "${2:-$root/resources/screens}" && pwd)
mkdir -p "$work/raw" "$work/run" "$work/state"
chmod 700 "$work/run"
/usr/bin/python3 "$root/scripts/screenshot_data.py" "$work/home"

# The program's state (unsaved rows, calendar keys) stays in the work folder too.
export MEMORAKU_HOME=$work/home MEMORAKU_TODAY=$today XDG_RUNTIME_DIR=$work/run
export XDG_STATE_HOME=$work/state
export LANG=C.UTF-8 TZ=Asia/Tokyo
unset MEMORAKU_BOX_LOG MEMORAKU_EXIT_WHEN_SHOWN
xvfb-run -a -s '-screen 0 1400x1000x24' \
    bash "$0" --inside "$memoran" "$out" "$work/raw"
