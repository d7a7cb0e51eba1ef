#!/bin/sh
# The set-up of a fresh clone: make run installs only what building and
# running need, make test also what the tests need; a first configuration
# looks for none of the test libraries; the plot files a run writes in
# samples/ are ignored by git.
# Usage: makefile_test.sh SOURCE_DIR
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A system on which nothing is installed, and an apt-get that notes what it
# is asked to install.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\n[ "$1" = install ] && echo "$@" >>"%s/installed"\nexit 0\n' "$work" >"$work/bin/apt-get"
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"
asked() {
  rm -f "$work/installed"
  PATH="$work/bin:$PATH" make -s -C "$source" SUDO= "$1" >/dev/null
  tr ' ' '\n' <"$work/installed"
}

asked deps-run >"$work/run"
asked deps >"$work/test"
for package in cmake g++ libsdl2-dev libncurses-dev libchafa-dev libpng-dev; do
  grep -qx "$package" "$work/run" || fail "make run does not install $package"
done
for package in libgtest-dev libgmock-dev libbenchmark-dev libgif-dev clang-16 xvfb hp2xx imagemagick tmux lintian; do
  ! grep -qx "$package" "$work/run" || fail "make run installs $package"
  grep -qx "$package" "$work/test" || fail "make test does not install $package"
done

# The first configuration make run makes needs none of the test libraries.
cmake -S "$source" -B "$work/build" -DRASTRON_TESTS=OFF -DRASTRON_BENCH=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure without the tests"; }
! grep -q -e '^GTest_DIR' -e '^GIF_LIBRARY' -e '^benchmark_DIR' "$work/build/CMakeCache.txt" ||
  fail "the configuration without tests looks for a test library"

git -C "$source" rev-parse 2>/dev/null || { echo "set-up passes (not a git checkout)"; exit 0; }
for name in samples/SUNSET.RX1 samples/RINGS.RX7 samples/sunset.rx2; do
  git -C "$source" check-ignore -q "$name" || fail "$name is not ignored by git"
done
! git -C "$source" check-ignore -q samples/SUNSET.GIF || fail "the samples are ignored"
echo "set-up passes"
