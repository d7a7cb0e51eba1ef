#!/bin/sh
# The Debian package as a distribution would take it: made by cpack from the
# build tree, passed by lintian without an error, holding the stripped program,
# the compressed manual page, the licence, the changelog, the desktop entry
# and its icon, the samples; the packaged program runs in a terminal (tmux)
# and in a window (Xvfb), each time loading its module from the package's
# own lib/rastron.
# Usage: package_test.sh BUILD_DIR. Exits 77 (skipped) without lintian, tmux,
# Xvfb or xdotool.
set -eu
build=$1
for tool in lintian tmux Xvfb xdotool; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
work=$(mktemp -d)
socket=rastron-package-$$
server=
finish() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; exit 1; }
# Waits up to thirty seconds for the shell command to succeed: a loaded
# machine (the whole suite running beside it) can be slow to start a window.
wait_for() {
  tries=0
  until eval "$1" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 600 ] || return 1
    sleep 0.05
  done
}

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/*.deb)

lintian --display-info "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"

dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
for file in bin/rastron share/man/man1/rastron.1.gz share/doc/rastron/copyright share/doc/rastron/changelog.gz \
  share/applications/rastron.desktop share/icons/hicolor/48x48/apps/rastron.png \
  share/icons/hicolor/256x256/apps/rastron.png share/doc/rastron/samples/SUNSET.GIF lib/rastron/rastron-terminal.so \
  lib/rastron/rastron-sdl.so; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
! readelf -S "$root/bin/rastron" | grep -q -e '\.debug_' -e '\.symtab' || fail "the program is not stripped"
gzip -t "$root/share/man/man1/rastron.1.gz" || fail "the manual page is not gzip"
grep -q 'MIT License\|License: Expat' "$root/share/doc/rastron/copyright" || fail "no licence in the copyright file"
# A window module that holds SDL's code carries SDL's licences.
if ! readelf -d "$root/lib/rastron/rastron-sdl.so" | grep -q 'NEEDED.*libSDL2'; then
  grep -q 'Sam Lantinga' "$root/share/doc/rastron/copyright.SDL2" || fail "SDL is linked in without its copyright file"
fi
dpkg-deb -f "$deb" Description | sed -n 2p | grep -q . || fail "no extended description"

desktop=$root/share/applications/rastron.desktop
grep -qx 'Exec=rastron --fit %f' "$desktop" || fail "desktop entry: Exec"
grep -qx 'MimeType=image/gif;' "$desktop" || fail "desktop entry: MimeType"
grep -qx 'Icon=rastron' "$desktop" || fail "desktop entry: Icon"
if command -v desktop-file-validate >/dev/null 2>&1; then desktop-file-validate "$desktop" || fail "desktop entry"; fi

[ "$("$root/bin/rastron" --version)" = "rastron $(dpkg-deb -f "$deb" Version)" ] || fail "the packaged program does not run"
zcat "$root/share/man/man1/rastron.1.gz" | grep -q "^\.TH .*\"RASTRON $(dpkg-deb -f "$deb" Version)\"" ||
  fail "the manual page does not carry the version"

# run_packaged.sh WORK ROOT NAME ARGUMENT...: runs the packaged program with
# the arguments in the samples' directory, nothing pointing it at other
# modules; its process number goes into NAME.pid, its standard error into
# NAME.err and its exit status into NAME.status.
cat >"$work/run_packaged.sh" <<'EOF'
work=$1 root=$2 name=$3
shift 3
cd "$root/share/doc/rastron/samples"
sh -c 'echo $$ >"$0"; exec env -u RASTRON_MODULE_DIR -u RASTRON_FRONTEND "$@"' "$work/$name.pid" "$root/bin/rastron" \
  "$@" 2>"$work/$name.err"
echo $? >"$work/$name.status"
EOF
# module_of NAME FILE: the module FILE the program NAME has loaded, as a path.
module_of() { grep -o "/[^ ]*/$2\$" "/proc/$(cat "$work/$1.pid")/maps" | head -n 1; }
modules=$(readlink -f "$root/lib/rastron")

# The terminal, in tmux: the file list of the samples, then Escape.
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s t \
  "TERM=tmux-256color LANG=C.UTF-8 RASTRON_SOUND=off sh '$work/run_packaged.sh' '$work' '$root' terminal \
  --frontend terminal; sleep 30"
wait_for "tmux -L '$socket' capture-pane -p -t t | grep -q 'SUNSET.GIF'" ||
  { tmux -L "$socket" capture-pane -p -t t; cat "$work/terminal.err"; fail "the terminal shows no file list"; }
[ "$(module_of terminal rastron-terminal.so)" = "$modules/rastron-terminal.so" ] ||
  fail "the terminal module is not the package's: $(module_of terminal rastron-terminal.so)"
tmux -L "$socket" send-keys -t t Escape
wait_for "[ -s '$work/terminal.status' ]" || fail "the terminal run does not end on Escape"
[ "$(cat "$work/terminal.status")" = 0 ] || { cat "$work/terminal.err"; fail "the terminal run ends with $(cat "$work/terminal.status")"; }

# The window, on a display of its own: the window comes, then Escape. Under
# the leak checker the run goes without it: the system libraries SDL starts
# (D-Bus, X11) keep what they allocate to the end of the process.
# A display number that another server holds makes Xvfb end at once, and the
# next number is tried (those from 31000 to 31999 are left without a server
# for the tests that need such a display). -noreset: the server would otherwise start afresh,
# refusing connections meanwhile, each time xdotool's look for the window
# leaves it without clients.
running() {
  state=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}
attempt=0
until [ -s "$work/display" ]; do
  [ $attempt -lt 50 ] || fail "Xvfb does not start"
  server=
  Xvfb :$((32000 + ($$ + attempt * 7919) % 30000)) -noreset -displayfd 3 -nolisten tcp -screen 0 1024x768x24 \
    3>"$work/display" 2>/dev/null &
  server=$!
  wait_for "[ -s '$work/display' ] || ! running $server" || fail "Xvfb does not start"
  attempt=$((attempt + 1))
done
display=:$(cat "$work/display")
DISPLAY=$display RASTRON_SOUND=off ASAN_OPTIONS=detect_leaks=0 env -u WAYLAND_DISPLAY \
  sh "$work/run_packaged.sh" "$work" "$root" window \
  --frontend window &
wait_for "DISPLAY=$display xdotool search --name '^RASTRON\$'" || { cat "$work/window.err"; fail "no window comes"; }
[ "$(module_of window rastron-sdl.so)" = "$modules/rastron-sdl.so" ] ||
  fail "the window module is not the package's: $(module_of window rastron-sdl.so)"
window=$(DISPLAY=$display xdotool search --name '^RASTRON$' | head -n 1)
DISPLAY=$display xdotool windowfocus --sync "$window" key Escape
wait_for "[ -s '$work/window.status' ]" || fail "the window run does not end on Escape"
[ "$(cat "$work/window.status")" = 0 ] || { cat "$work/window.err"; fail "the window run ends with $(cat "$work/window.status")"; }
echo "package passes"
