#!/usr/bin/env bash
# The Windows uninstallers under Wine, against Wine's own registry: each case seeds the registry with
# "reg import", runs the program with -silent, reads the registry back with "reg query" and checks the files.
# Usage: wine_uninstallers.sh <folder of the .exe files> <fixtures folder> <work folder>
# Exit 77 (skipped) only when wine is not installed.
set -uo pipefail

exes=$1
fixtures=$2
work=$3

if ! command -v wine >/dev/null 2>&1; then
    echo "wine is not installed: skipped"
    exit 77
fi
for exe in ZELKREMCOND.exe ZELKREMAS.exe; do
    if [ ! -f "$exes/$exe" ]; then
        echo "FAIL: $exes/$exe was not built (is mingw-w64, g++-mingw-w64-x86-64, installed?)"
        exit 1
    fi
done

start=$(date +%s)
mkdir -p "$work"
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts when the prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# No display: a message box cannot be shown, and the programs write the message to standard error.
unset DISPLAY WAYLAND_DISPLAY

wine reg query 'HKCU\Software' >/dev/null 2>&1 # makes the prefix on the first run
# One wine server for the rest of the run; ended, for this prefix only, on the way out.
wineserver -p5 # lingers 5 s after the last program, should the trap never run
trap 'wineserver -k 2>/dev/null' EXIT
echo "Wine prefix ready after $(($(date +%s) - start)) s"

drive_c="$WINEPREFIX/drive_c"
hotsync="$drive_c/qz_hotsync"
icons="$drive_c/qz_icons"
pilot='HKEY_CURRENT_USER\Software\U.S. Robotics\Pilot Desktop'
objects='HKEY_LOCAL_MACHINE\SOFTWARE\MicroSoft\Windows CE Services\Services\Synchronization\Objects'
vendor='HKEY_CURRENT_USER\SOFTWARE\ZELKsoft\ActiveSync'
partners='HKEY_CURRENT_USER\SOFTWARE\MicroSoft\Windows CE Services\Partners'

passed=0
failed=0
current=""
check() { # description, then the test command
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL [$current]: $what"
    fi
}

# Imports registry text given on standard input (lines of a .reg file after its header).
seed() {
    { printf 'Windows Registry Editor Version 5.00\r\n\r\n'; sed 's/$/\r/'; } >"$work/seed.reg"
    wine reg import 'Z:'"$(echo "$work/seed.reg" | tr / '\\')" >/dev/null 2>&1
}

# Every value under a key and its subkeys, one line each, without Wine's CR.
query() {
    wine reg query "$1" /s 2>/dev/null | tr -d '\r'
}
exists() {
    wine reg query "$1" >/dev/null 2>&1
}
absent() {
    ! exists "$1"
}

# Runs a program: its exit code in $code, its standard error in $errors.
run() {
    local exe=$1
    shift
    wine "$exes/$exe" "$@" >/dev/null 2>"$work/stderr.txt"
    code=$?
    errors=$(tr -d '\r' <"$work/stderr.txt")
}

# The settings of a clean start: no conduit, no provider, an empty HotSync folder.
reset() {
    current=$1
    seed <<REG
[-$pilot]
[-HKEY_CURRENT_USER\\Software\\U.S. Robotics]
[-$objects]
[-$vendor]
[-$partners]
REG
    chmod -R u+w "$hotsync" "$icons" 2>/dev/null
    rm -rf "$hotsync" "$icons"
    mkdir -p "$hotsync" "$icons"
}

# A numbered conduit slot with every value; creator in hex.
slot() { # number creator
    local i=$1
    cat <<REG

[$pilot\\Application$i]
"Conduit"="cond$i.dll"
"Creator"=dword:$2
"Remote0"="remote$i"
"Directory"="dir$i"
"File0"="file$i"
"Integrate"=dword:$(printf %08x "$i")
"Module"="module$i"
"Name"="name $i"
"Priority"=dword:$(printf %08x $((i + 10)))
"OutputDirectory"="out$i"
"DateFormat"=dword:$(printf %08x $((i + 100)))
REG
}

# The HotSync folder C:\qz_hotsync with its HotSync.exe (a fixture) and the conduit library.
hotsync_with() { # fixture
    cp "$fixtures/$1" "$hotsync/HotSync.exe"
    echo conduit >"$hotsync/ZELKcn20.dll"
    printf '\n[%s\\Core]\n"Path"="C:\\\\qz_hotsync\\\\"\n' "$pilot"
}

zelk=5a454c4b
other=4f544852
qvtr=51565452

# Lines of a key's query with its own name replaced, sorted: comparable with another key's.
values_of() { # key
    query "$1" | sed "s|^$(printf '%s' "$1" | sed 's/[\\.]/\\&/g')|KEY|" | sort
}

reset "slot 2 of 0-5 moves into the gap (HotSync 1.1)"
{
    hotsync_with hotsync_product1_file4.exe
    for i in 0 1 2 3 4 5; do slot $i $([ $i = 2 ] && echo $zelk || echo $other); done
    printf '\n[%s\\ApplicationZELK]\n"Conduit"="kept: HotSync 1.1 uses the slots"\n' "$pilot"
    # The moved conduit's other values, of every type, and its subkeys belong to its own program.
    cat <<REG
[$pilot\\Application5]
@="default value"
"Expand"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00
"Names"=hex(7):61,00,00,00,62,00,00,00,00,00
"Blob"=hex:00,01,ff
"Quad"=hex(b):01,02,03,04,05,06,07,08

[$pilot\\Application5\\Settings]
"Kept"="with its key"

[$pilot\\Application5\\Settings\\Deeper]
"Level"=dword:00000002
REG
} | seed
last=$(values_of "$pilot\\Application5")
first=$(values_of "$pilot\\Application0")
check "slot 5 was seeded" grep -q 'Creator    REG_DWORD    0x4f544852' <<<"$last"
check "slot 5 has its subkeys" grep -q 'Level    REG_DWORD    0x2' <<<"$last"
run ZELKREMCOND.exe -silent
check "exit code 0" [ "$code" = 0 ]
check "nothing on standard error: $errors" [ -z "$errors" ]
check "the library is deleted" [ ! -e "$hotsync/ZELKcn20.dll" ]
check "slot 2 holds slot 5's values and subkeys" [ "$(values_of "$pilot\\Application2")" = "$last" ]
check "slot 5 is gone" absent "$pilot\\Application5"
for i in 0 1 3 4; do check "slot $i is still there" exists "$pilot\\Application$i"; done
check "slot 0 is unchanged" [ "$(values_of "$pilot\\Application0")" = "$first" ]
check "the single key is not used with HotSync 1.1" exists "$pilot\\ApplicationZELK"
check "slot 2 keeps the types" grep -q 'DateFormat    REG_DWORD    0x69' <<<"$(query "$pilot\\Application2")"

reset "HotSync 2.0 followed by a 3 GB hole: only its headers are read"
{
    hotsync_with hotsync_product2_file1.exe
    printf '\n[%s\\ApplicationZELK]\n"Conduit"="Zelkcn20.dll"\n' "$pilot"
    slot 0 $zelk
} | seed
truncate -s 3G "$hotsync/HotSync.exe"
run ZELKREMCOND.exe -silent
check "exit code 0" [ "$code" = 0 ]
check "ApplicationZELK is gone" absent "$pilot\\ApplicationZELK"
check "the numbered slot is not touched" exists "$pilot\\Application0"

reset "HotSync.exe is a folder: no known version"
{
    echo conduit >"$hotsync/ZELKcn20.dll"
    printf '\n[%s\\Core]\n"Path"="C:\\\\qz_hotsync\\\\"\n' "$pilot"
    printf '\n[%s\\ApplicationZELK]\n"Conduit"="kept"\n' "$pilot"
    slot 0 $zelk
} | seed
mkdir "$hotsync/HotSync.exe"
run ZELKREMCOND.exe -silent
check "exit code 0" [ "$code" = 0 ]
check "the numbered slot is gone" absent "$pilot\\Application0"
check "ApplicationZELK stays" exists "$pilot\\ApplicationZELK"

# Every stand-in for HotSync.exe, damaged ones too, chooses the layout the Linux program chooses for it
# (tst_peversion): the single key from version 2.0 on, the numbered slots otherwise.
for case in hotsync_product2_file1.exe:single hotsync_product3_pe32plus.exe:single \
    hotsync_product2_cut.exe:single hotsync_product1_file4.exe:slots hotsync_no_version.exe:slots \
    hotsync_not_a_program.exe:slots hotsync_product2_bad_signature.exe:slots \
    hotsync_product2_long_block.exe:slots hotsync_product2_section_past_image.exe:slots \
    hotsync_product2_unreadable_section.exe:slots hotsync_product2_unknown_machine.exe:slots; do
    fixture=${case%%:*}
    layout=${case##*:}
    reset "$fixture: $layout"
    {
        hotsync_with "$fixture"
        printf '\n[%s\\ApplicationZELK]\n"Conduit"="Zelkcn20.dll"\n' "$pilot"
        slot 0 $zelk
    } | seed
    run ZELKREMCOND.exe -silent -keepdll
    check "exit code 0" [ "$code" = 0 ]
    if [ "$layout" = single ]; then
        check "ApplicationZELK is gone" absent "$pilot\\ApplicationZELK"
        check "the numbered slot stays" exists "$pilot\\Application0"
    else
        check "the numbered slot is gone" absent "$pilot\\Application0"
        check "ApplicationZELK stays" exists "$pilot\\ApplicationZELK"
    fi
done

reset "keepdll and the last slot"
{
    hotsync_with hotsync_not_a_program.exe
    for i in 0 1 2; do slot $i $([ $i = 2 ] && echo $zelk || echo $other); done
} | seed
first=$(values_of "$pilot\\Application0")
run ZELKREMCOND.exe -keepdll -silent
check "exit code 0" [ "$code" = 0 ]
check "the library stays" [ -e "$hotsync/ZELKcn20.dll" ]
check "slot 2 is gone" absent "$pilot\\Application2"
check "slot 1 stays" exists "$pilot\\Application1"
check "slot 0 is unchanged" [ "$(values_of "$pilot\\Application0")" = "$first" ]

reset "HotSync 2.0 (file version 1.9): the single key"
{
    hotsync_with hotsync_product2_file1.exe
    printf '\n[%s\\ApplicationZELK]\n"Conduit"="Zelkcn20.dll"\n' "$pilot"
    printf '\n[%s\\ApplicationZELK\\Sub]\n"Kept"="with its key"\n' "$pilot"
    slot 0 $zelk
} | seed
run ZELKREMCOND.exe -silent
check "exit code 0" [ "$code" = 0 ]
check "ApplicationZELK is gone" absent "$pilot\\ApplicationZELK"
check "the numbered slot is not touched" exists "$pilot\\Application0"
check "the library is deleted" [ ! -e "$hotsync/ZELKcn20.dll" ]

reset "read-only library"
{
    hotsync_with hotsync_product1_file4.exe
    slot 0 $zelk
} | seed
chmod a-w "$hotsync/ZELKcn20.dll"
before=$(query "$pilot")
run ZELKREMCOND.exe -silent
check "exit code 1" [ "$code" = 1 ]
check "error 5, the file named twice: $errors" grep -qF 'ZELKREMCOND: Unable to delete C:\qz_hotsync\Zelkcn20.dll, error 5' <<<"$errors"
check "the advice names the file" grep -qxF 'If C:\qz_hotsync\Zelkcn20.dll is set to read-only, please change it to read-write.' <<<"$errors"
check "the library stays" [ -e "$hotsync/ZELKcn20.dll" ]
check "the registry is unchanged" [ "$(query "$pilot")" = "$before" ]

reset "No one to answer the question: No"
{
    hotsync_with hotsync_product1_file4.exe
    slot 0 $zelk
} | seed
before=$(query "$pilot")
run ZELKREMCOND.exe
check "exit code 2" [ "$code" = 2 ]
check "the question on standard error: $errors" grep -qxF 'ZELKREMCOND: Are you sure you want to remove the ZELK conduit? (Yes/No) No' <<<"$errors"
check "the library stays" [ -e "$hotsync/ZELKcn20.dll" ]
check "the registry is unchanged" [ "$(query "$pilot")" = "$before" ]

reset "A display named that cannot be reached: standard error, as without one"
{
    hotsync_with hotsync_product1_file4.exe
    slot 0 $zelk
} | seed
before=$(query "$pilot")
export DISPLAY=:4242
run ZELKREMCOND.exe
unset DISPLAY
check "exit code 2" [ "$code" = 2 ]
check "the question on standard error: $errors" grep -qxF 'ZELKREMCOND: Are you sure you want to remove the ZELK conduit? (Yes/No) No' <<<"$errors"
check "the library stays" [ -e "$hotsync/ZELKcn20.dll" ]
check "the registry is unchanged" [ "$(query "$pilot")" = "$before" ]

provider() { # name
    echo icon >"$icons/$1Sync.dll"
    printf '\n[%s\\ZELK_%s]\n"DefaultIcon"="C:\\\\qz_icons\\\\%sSync.dll,0"\n' "$objects" "$1" "$1"
    printf '\n[%s\\Application%s]\n"Path"="C:\\\\%s"\n' "$vendor" "$1" "$1"
}
partnerships() {
    printf '\n[%s\\P1\\Services\\Synchronization\\Objects\\Contacts]\n"Kept"="1"\n' "$partners"
    printf '\n[%s\\P2\\Services\\Synchronization\\Objects\\ZELK_ZELK]\n"Kept"="no"\n' "$partners"
    printf '\n[%s\\P2\\Services\\Synchronization\\Objects\\Calendar]\n"Kept"="2"\n' "$partners"
    printf '\n[%s\\P3\\Services\\Synchronization\\Objects\\ZELK_QVTR]\n"Kept"="3"\n' "$partners"
}

reset "provider in one of three partnerships"
{
    provider ZELK
    provider QVTR
    partnerships
} | seed
run ZELKREMAS.exe -silent
check "exit code 0" [ "$code" = 0 ]
check "nothing on standard error: $errors" [ -z "$errors" ]
check "the icon file is deleted" [ ! -e "$icons/ZELKSync.dll" ]
check "the object key is gone" absent "$objects\\ZELK_ZELK"
check "the vendor key is gone" absent "$vendor\\ApplicationZELK"
check "the partnership entry is gone" absent "$partners\\P2\\Services\\Synchronization\\Objects\\ZELK_ZELK"
check "the partnership's other entry stays" exists "$partners\\P2\\Services\\Synchronization\\Objects\\Calendar"
check "the first partnership stays" exists "$partners\\P1\\Services\\Synchronization\\Objects\\Contacts"
check "the third partnership stays" exists "$partners\\P3\\Services\\Synchronization\\Objects\\ZELK_QVTR"
check "the other provider stays" exists "$objects\\ZELK_QVTR"
check "its icon stays" [ -e "$icons/QVTRSync.dll" ]

reset "provider with creatorid QVTR and silent"
{
    provider ZELK
    provider QVTR
    partnerships
} | seed
run ZELKREMAS.exe -creatorid QVTR -silent
check "exit code 0" [ "$code" = 0 ]
check "nothing on standard error: $errors" [ -z "$errors" ]
check "object key ZELK_QVTR is gone" absent "$objects\\ZELK_QVTR"
check "vendor key ApplicationQVTR is gone" absent "$vendor\\ApplicationQVTR"
check "its partnership entry is gone" absent "$partners\\P3\\Services\\Synchronization\\Objects\\ZELK_QVTR"
check "its icon is deleted" [ ! -e "$icons/QVTRSync.dll" ]
check "ZELK_ZELK stays" exists "$objects\\ZELK_ZELK"
check "ApplicationZELK stays" exists "$vendor\\ApplicationZELK"

chmod -R u+w "$hotsync" 2>/dev/null
echo "Wine test took $(($(date +%s) - start)) s"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
