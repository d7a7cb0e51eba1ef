#!/bin/sh
# The README's recipe for looking at a whole plot, run as written (with the
# built program first on the path) beside the plot files the program writes
# for SUNSET.GIF with 2 pens a load: the page it draws is landscape and shows
# the pens of every file in their colours.
# Usage: plot_recipe_test.sh SOURCE_DIR RASTRON_BINARY. Exits 77 (skipped)
# without hp2xx or Debian's python3-pil.
set -eu
source=$1
rastron=$2
command -v hp2xx >/dev/null 2>&1 || { echo "hp2xx is not installed"; exit 77; }
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "python3-pil is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$source/samples/SUNSET.GIF" "$work/"
# Enter, a key for the picture, D; four keys count the pens from 6 to 2; Enter
# twice; a key starts the plot.
(cd "$work" && printf '\r D    \r\r ' | RASTRON_FRONTEND=headless "$rastron" >screen.txt)
grep -q 'Pen Order >>> ■Black ■Blue ■Green ■Red ■Yellow' "$work/screen.txt" || { cat "$work/screen.txt"; fail "pen order"; }
[ -f "$work/SUNSET.RX3" ] || fail "the plot has not three files"

# The recipe: the code block after the marker in README.md.
sed -n '/<!-- plot-preview-recipe -->/,/^```$/p' "$source/README.md" | sed '1,2d;$d' >"$work/recipe.sh"
[ -s "$work/recipe.sh" ] || fail "no recipe in README.md"
(cd "$work" && PATH="$(dirname "$rastron"):$PATH" sh recipe.sh) || fail "the recipe does not run"

/usr/bin/python3 - "$work/SUNSET.png" <<'PY' || fail "the page"
import sys
from PIL import Image
page = Image.open(sys.argv[1]).convert("RGB")
width, height = page.size
assert width > height, f"not landscape: {width} by {height}"
colours = {colour for count, colour in page.getcolors(1 << 20)}
# Black, blue, red and yellow: the pens of all three files.
for name, rgb in {"black": (0, 0, 0), "blue": (0, 0, 255), "red": (255, 0, 0), "yellow": (255, 255, 0)}.items():
    assert rgb in colours, f"no {name} on the page: {sorted(colours)}"
print(f"page {width} by {height}, colours {sorted(colours)}")
PY
echo "recipe passes"
