#!/usr/bin/env bash
# Makes the screenshots of README.md with the program's own renderer: the
# headless front-end runs build/rastron on the samples with scripted keys and
# writes the display as PNG at each key wait; the last one of each run is kept.
# The plot is drawn by the program's --preview from the plot files it writes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/docs/screenshots"
# A short path, since the file list shows the directory's.
work=/tmp/PICTURES
rm -rf "$work" && mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cp "$top"/samples/*.GIF "$work"/
mkdir -p "$out"

# shot NAME KEYS: runs the program with KEYS (printf escapes) and keeps the
# display as it was at the last key wait, scaled to the 4:3 of a monitor.
shot() {
  local name=$1 keys=$2
  rm -rf "$work/snap" && mkdir "$work/snap"
  (cd "$work" && printf "$keys" | RASTRON_FRONTEND=headless RASTRON_SNAPSHOT="$work/snap" "$top/build/rastron" >"$work/last-screen.txt")
  local last
  last=$(ls "$work/snap" | sort | tail -n 1)
  convert "$work/snap/$last" -filter point -resize 640x480\! -strip -define png:exclude-chunks=date,time "$out/$name.png"
}

right='\0\115'   # the Right arrow: 0 and its scan code
sunset="$right$right$right\r"   # SUNSET.GIF is the fourth name

shot file-list ""
shot information "$sunset"
shot picture "$sunset "
rings="$right$right\r"   # RINGS.GIF is the third
shot editor "$rings E$right$right$right$right$right+++"
shot zoom "$sunset Z66+"
shot mandel "$right\r "
shot plot-dialog "${sunset} D\r\r"

# The plot: six pens, single stroke, full page, the dialog's pen order at its
# end; then the same plot drawn by the program's own preview.
shot pen-order "${sunset} D\r\r "
(cd "$work" && "$top/build/rastron" --plot SUNSET.GIF --preview "$work/plot.png" >/dev/null)
convert "$work/plot.png" -strip -define png:exclude-chunks=date,time "$out/plot.png"
echo "screenshots in $out"
