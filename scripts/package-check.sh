#!/usr/bin/env bash
# Builds the Debian package and checks it as a user of the installed program would meet it:
# installed with apt-get from the .deb alone, the command-line tool run by an ordinary user
# (who gets a program folder of their own), the desktop entries, icons, metadata and manual
# page in place and valid, and both editions started from /usr/bin under Xvfb showing their
# main window. Runs as root (it installs the package and adds a user); the package, the
# user and the display are removed again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS=0

source scripts/install-missing.sh
install_missing desktop-file-utils appstream xvfb xauth xdotool x11-utils binutils man-db
bash scripts/setup.sh package

work=$(mktemp -d /tmp/quillon-package-check-XXXXXX)
chmod 755 "$work"
cp build/package/quillon_*.deb "$work/"
user=quillon-pruefung
xvfb_pid=""
program_pid=""
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    if id "$user" >/dev/null 2>&1; then userdel -r "$user" 2>/dev/null || true; fi
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q quillon >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }
step() { echo "== $*"; }

# From here on nothing of the build tree is used: the package is installed from its file.
cd "$work"
step "Paket installieren"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./quillon_*.deb
dpkg-query -W -f='Depends: ${Depends}\n' quillon
for program in quillon quillon_db quillon-cli; do
    [ -x "/usr/bin/$program" ] || fail "/usr/bin/$program fehlt"
done
[ "$(readlink /usr/bin/quillon_db)" = quillon ] || fail "quillon_db ist keine Verknüpfung auf quillon"
if readelf -d /usr/bin/quillon /usr/bin/quillon-cli | grep -Eq 'RPATH|RUNPATH'; then
    fail "ein Programm sucht Bibliotheken im Bauordner"
fi
[ -f /usr/share/quillon/Buttons.ini ] || fail "die Vorlage /usr/share/quillon fehlt"
template_sums() { find /usr/share/quillon -type f -exec md5sum {} + | sort; }
template_sums >"$work/template.md5"

step "Befehlszeile als gewöhnlicher Benutzer"
useradd --create-home --shell /bin/bash "$user"
as_user() { runuser -l "$user" -c "$1"; }
[ "$(as_user 'quillon-cli count')" = 0 ] || fail "quillon-cli count zählt nicht 0"
as_user 'test -f ~/.local/share/Quillon/Buttons.ini && test -f ~/.local/share/Quillon/Data/database.DB' ||
    fail "der persönliche Programmordner wurde nicht angelegt"
[ "$(stat -c %U "/home/$user/.local/share/Quillon/Data/database.DB")" = "$user" ] ||
    fail "der persönliche Programmordner gehört nicht dem Benutzer"
as_user 'quillon-cli add Name=Prüfung >/dev/null'
[ "$(as_user 'quillon-cli count')" = 1 ] || fail "der neue Datensatz fehlt"
template_sums | cmp -s - "$work/template.md5" || fail "die Vorlage wurde verändert"
as_user 'quillon-cli --help' | grep -q '^  export-csv ' || fail "--help listet die Befehle nicht"
man -w quillon-cli >/dev/null || fail "die Handbuchseite quillon-cli(1) fehlt"

step "Startmenü-Einträge, Symbole und Metadaten"
desktop-file-validate /usr/share/applications/example.quillon.Serienbrief.desktop \
    /usr/share/applications/example.quillon.Datenbank.desktop
# --no-net: the screenshot addresses point to the project's placeholder site.
appstreamcli validate --no-net /usr/share/metainfo/example.quillon.Quillon.metainfo.xml
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ls /usr/share/icons/hicolor/$size/apps/quillon.* >/dev/null || fail "Symbol $size fehlt"
done

step "Programmfenster unter Xvfb"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
for edition in "quillon:Quillon Serienbrief" "quillon_db:Quillon Datenbank"; do
    program=${edition%%:*}
    title=${edition#*:}
    # setpriv starts the program itself under the user's ids, so its process id is the
    # program's and the kill below ends it.
    setpriv --reuid="$user" --regid="$user" --init-groups --reset-env \
        env DISPLAY="$display" "/usr/bin/$program" >"$work/$program.log" 2>&1 &
    program_pid=$!
    window=$(DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" |
             head -n 1) || fail "$program zeigt kein Fenster „$title“ (siehe $program.log)"
    info=$(DISPLAY=$display xwininfo -id "$window")
    echo "$info" | grep -q 'Map State: IsViewable' || fail "das Fenster von $program ist nicht sichtbar"
    width=$(echo "$info" | sed -n 's/^ *Width: //p')
    [ "$width" -ge 600 ] || fail "das Fenster von $program ist nur $width Pixel breit"
    # The icon may be set just after the window is mapped.
    icon=""
    for _ in $(seq 50); do
        icon=$(DISPLAY=$display xprop -id "$window" _NET_WM_ICON WM_CLASS)
        echo "$icon" | grep -q '_NET_WM_ICON(CARDINAL) =' && break
        sleep 0.1
    done
    echo "$icon" | grep -q '_NET_WM_ICON(CARDINAL) =' ||
        fail "das Fenster von $program hat kein Symbol: $icon"
    echo "$program: Fenster „$title“, $width Pixel breit, mit Symbol"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
done

echo "Paketprüfung bestanden in $SECONDS s."
