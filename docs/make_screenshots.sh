#!/usr/bin/env bash
# Makes the screenshots of README.md with the program's own renderer: the
# headless front-end runs build/rastron on the samples with scripted keys and
# writes the display as PNG at each key wait; the last one of each run is kept.
# The plot is drawn by hp2xx from the plot files the program writes.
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

# The plot: six pens, single stroke, full page; the pen order as the program
# shows it decides which pen of which file draws in which colour.
shot pen-order "${sunset} D\r\r "
python3 - "$work" <<'PY'
import glob, os, re, sys
work = sys.argv[1]
screen = open(os.path.join(work, "last-screen.txt"), encoding="utf-8").read()
order = re.findall(r"■(\w+)", screen)
colour = {"Black": 1, "Red": 2, "Green": 3, "Blue": 4, "Cyan": 5, "Violet": 6, "Yellow": 7}
lines, pen_index, per_file = [], 0, 6
for n, path in enumerate(sorted(glob.glob(os.path.join(work, "SUNSET.RX*")))):
    for line in open(path, newline="").read().split("\r\n"):
        m = re.fullmatch(r"SP(\d+);", line)
        if m and m.group(1) != "0":
            line = "SP%d;" % colour[order[n * per_file + int(m.group(1)) - 1]]
        if line and line != "SP0;":
            lines.append(line)
open(os.path.join(work, "all.hpgl"), "w").write("\n".join(lines) + "\nSP0;\n")
PY
# hp2xx draws a plotter's landscape page of 10000 by 7200 units, with pens of 0.4 mm.
(cd "$work" && hp2xx -q -m png -t -H 7200 -W 10000 -c 12345671 -p 44444444 -d 75 -f plot.png all.hpgl)
convert "$work/plot.png" -background white -flatten -strip -define png:exclude-chunks=date,time "$out/plot.png"
echo "screenshots in $out"
