#!/usr/bin/env bash
# The installed program's first start, as a new user with an empty home folder, on the display of xvfb-run:
# the first-run message is answered, the data folder is made and filled from the program folder, the main
# window opens, and closing it writes the data files. Run by package_test.sh.
# Usage: first_run.sh PROGRAM_DIR COMMAND_LINK
set -euo pipefail

program_dir=$1
link=$2
data=$HOME/Documents/Quandrivol
registry=$HOME/.config/Orlenquist/registry
log=$XDG_RUNTIME_DIR/program.log
program_pid=

fail() {
    echo "FAIL: $*"
    [ -f "$log" ] && sed 's/^/program: /' "$log"
    exit 1
}
cleanup() {
    local status=$?
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill -KILL "$program_pid"; fi
    exit $status
}
trap cleanup EXIT

# The id of the visible window titled exactly $1, waiting up to 60 s for it.
window() {
    timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}

# The id of the main window: a plain top-level window titled "Quandrivol Zuza", not the splash window or
# a message of the same title. Waits up to 60 s.
main_window() {
    local w
    for _ in $(seq 300); do
        for w in $(xdotool search --onlyvisible --name '^Quandrivol Zuza$' 2>/dev/null); do
            if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL$'; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}

# A .reg file's text, whether the program wrote it as Windows does (UTF-16 with its mark) or it is the
# installer's plain copy, without the CRs.
reg_text() {
    if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = fffe ]; then
        iconv -f UTF-16LE -t UTF-8 "$1" | tr -d '\r'
    else
        tr -d '\r' <"$1"
    fi
}

[ -z "$(ls -A "$HOME")" ] || fail "the home folder is not empty: $(ls -A "$HOME")"
[ "$(command -v quandrivol)" = "$link" ] || fail "quandrivol is not found through PATH"

quandrivol >"$log" 2>&1 &
program_pid=$!

message=$(window "Quandrivol Zuza - Configuration") || fail "no first-run message"
[ ! -e "$data" ] || fail "the data folder was made before the first-run message was answered"
timeout 30 xdotool windowfocus --sync "$message"
xdotool key Return

main=$(main_window) || fail "the main window did not open"

# The data folder, filled from the read-only program folder.
for copied in QuandrivolDB.cdb QuandrivolPrefs.cdb graphics/logo.png graphics/product.png; do
    cmp -s "$program_dir/$copied" "$data/$copied" || fail "$copied was not copied into the data folder"
done
tr -d '\r' <"$data/quandrivolplus.ini" | grep -x 'DataPath=' >/dev/null || fail "no settings file in the data folder"
grep -q "Data path was blank, must be first run of Quandrivol" "$data/setuplog.txt" || fail "no setup log"
reg_text "$registry/HKEY_CURRENT_USER.reg" | grep -xF "\"data_path\"=\"$data/\"" >/dev/null \
    || fail "the data folder was not registered"
reg_text "$registry/HKEY_LOCAL_MACHINE.reg" | grep -xF "\"app_path\"=\"$program_dir/\"" >/dev/null \
    || fail "the installation's values do not name the program folder"

# Closing writes the data files and the window's place.
touch -d '2001-01-01 00:00' "$data/QuandrivolDB.cdb" "$data/QuandrivolPrefs.cdb"
timeout 30 xdotool windowfocus --sync "$main"
xdotool key alt+f
# The File menu is open when the program shows a second window, its popup.
for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --pid "$program_pid" | wc -l)" -ge 2 ] && break
    sleep 0.1
done
xdotool key x
for _ in $(seq 600); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after File > Exit"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" = 0 ] || fail "the program ended with $status"
for written in QuandrivolDB.cdb QuandrivolPrefs.cdb; do
    [ -n "$(find "$data/$written" -newermt 2002-01-01)" ] || fail "$written was not written when the window closed"
done
grep -q '^\[Form\]' "$data/quandrivolplus.ini" || fail "the window's place was not written"
echo "first run: message, data folder, main window and closing as expected"
