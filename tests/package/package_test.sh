#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks it with lintian, installs it with apt-get, lets a
# new user with an empty home start the installed program under Xvfb (first_run.sh), and removes the package.
# The program folder must stay as the package made it: a user cannot write there.
# The machine is left as it was, whatever happens: the package is purged and the user removed.
# Usage: package_test.sh BUILD_DIR FIRST_RUN_SCRIPT PROGRAM_DIR COMMAND_LINK SHARE_DIR
set -euo pipefail

build=$1
first_run=$2
program_dir=$(realpath -m "$3")
link=$(realpath -m -s "$4")
share=$(realpath -m "$5")

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: the package test installs a package and adds a user: it needs root"
    exit 77
fi
# Other build folders on this machine may run this test too: one at a time. The lock is taken on the folder
# that holds the program folder (the root when it is missing), so it leaves no file behind.
lock_dir=$(dirname "$program_dir")
[ -d "$lock_dir" ] || lock_dir=/
exec 9<"$lock_dir"
flock -w 300 9 || { echo "FAIL: another package test held $lock_dir for 300 s"; exit 1; }
if dpkg-query -W -f='${Status}' quandrivol 2>/dev/null | grep -q "ok installed"; then
    echo "SKIP: quandrivol is installed on this machine; the test would replace and remove it"
    exit 77
fi
if [ -e "$program_dir" ] || [ -e "$link" ] || [ -L "$link" ]; then
    echo "SKIP: $program_dir or $link is already there; the test would remove what it did not install"
    exit 77
fi
for tool in cpack lintian desktop-file-validate apt-get useradd runuser xvfb-run xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/bootstrap.sh installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/quandrivol-package.XXXXXX)
chmod 755 "$work" # apt's download user reads the package, the test user reaches its home
user=qzpkg$$
installed=no
made_user=no
session= # the process group of the user's session

cleanup() {
    local status=$?
    set +e
    if [ -n "$session" ]; then kill -KILL -- "-$session" 2>/dev/null; fi
    if [ "$made_user" = yes ]; then
        # The killed processes may take a moment to go; userdel refuses a user who still has some.
        for _ in $(seq 50); do userdel "$user" 2>/dev/null && break; sleep 0.2; done
        id "$user" >/dev/null 2>&1 && echo "could not remove the user $user"
    fi
    if [ "$installed" = yes ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=120 quandrivol >/dev/null
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*"
    exit 1
}

step() {
    echo "== $* ($SECONDS s)"
}

step "building the package"
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/deb/quandrivol_*.deb)
{ [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ]; } || fail "cpack made no single quandrivol_*.deb: ${debs[*]}"
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6core6 libc6 fonts-liberation2; do
    [[ ",$depends," =~ [,\ ]${needed}[,\ ] ]] || fail "the package does not depend on $needed"
done

step "lintian"
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E: ' "$work/lintian.log"; then fail "lintian reports errors"; fi

step "installing"
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" \
    >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install"; }

[ -x "$program_dir/quandrivol" ] || fail "no program in $program_dir"
[ "$(readlink -f "$link")" = "$program_dir/quandrivol" ] || fail "$link does not lead to the program"
# What the build puts beside the program: the folders in full (the help when there is one).
shipped=(QuandrivolDB.cdb QuandrivolPrefs.cdb quandrivolplus.ini installer.reg zelkremcond zelkremas)
for folder in graphics help; do
    [ -d "$build/bin/$folder" ] || continue
    mapfile -t files < <(cd "$build/bin" && find "$folder" -type f)
    shipped+=("${files[@]}")
done
for file in "${shipped[@]}"; do
    [ -f "$program_dir/$file" ] || fail "$file is not in the program folder"
done
[ -f "$program_dir/graphics/logo.png" ] || fail "no graphics in the program folder"
tr -d '\r' <"$program_dir/installer.reg" >"$work/installer.reg"
grep -x "\"app_path\"=\"$program_dir/\"" "$work/installer.reg" >/dev/null \
    || fail "installer.reg does not name the program folder: $(grep app_path "$work/installer.reg")"
grep -x '"install_date"=".\+"' "$work/installer.reg" >/dev/null || fail "installer.reg has no installation date"
grep -qx 'Categories=Office;Finance;' "$share/applications/quandrivol.desktop" || fail "no menu entry"
desktop-file-validate "$share/applications/quandrivol.desktop" || fail "the menu entry breaks the desktop's rules"
for size in 16 32 48 128 256; do
    [ -f "$share/icons/hicolor/${size}x$size/apps/quandrivol.png" ] || fail "no ${size}px icon"
done

snapshot() {
    (cd "$program_dir" && find . -printf '%p %y %m %u %s %T@\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
snapshot >"$work/before.txt"

step "first run as a new user under Xvfb"
home=$work/home
mkdir -m 700 "$home" "$work/runtime"
useradd --no-create-home --home-dir "$home" --shell /bin/sh --user-group "$user"
made_user=yes
chown "$user:" "$home" "$work/runtime"
# The clone may lie where the new user cannot enter (/root, a home of mode 0700): it runs its own copy of the
# script from the test's folder, and starts there.
install -m 644 "$first_run" "$work/first_run.sh"
if runuser -u "$user" -- sh -c "test -w '$program_dir' || touch '$program_dir/x' 2>/dev/null"; then
    fail "the test user can write into the program folder"
fi
# A clean session in a process group of its own (ended as a whole should the test stop): the user's own home
# and runtime folder, the command found through PATH.
setsid runuser -u "$user" -- env -i -C "$work" HOME="$home" USER="$user" LOGNAME="$user" \
    PATH="$(dirname "$link"):/usr/bin:/bin" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/first_run.sh" "$program_dir" "$link" &
session=$!
wait "$session" || fail "the first run"
session=

step "the program folder after the run"
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the program folder changed during the run"
written=$(find "$program_dir" -user "$user" | head -n 5)
[ -z "$written" ] || fail "the test user owns files in the program folder: $written"

step "removing the package"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=120 quandrivol >"$work/purge.log" 2>&1 \
    || { cat "$work/purge.log"; fail "apt-get purge"; }
installed=no
if [ -e "$program_dir" ]; then
    find "$program_dir"
    fail "the program folder is still there after the package was purged"
fi
for gone in "$link" "$share/applications/quandrivol.desktop" "$share/doc/quandrivol"; do
    { [ ! -e "$gone" ] && [ ! -L "$gone" ]; } || fail "$gone is left after the package was purged"
done
step "done"
