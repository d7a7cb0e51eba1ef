#!/bin/sh
# The set-up of a fresh clone: make run installs only what building and
# running need, make test also what the tests need, and neither installs
# anything where there is no dpkg-query; a configuration that fails names
# the package to install and does not stop the next make from configuring
# again; plain cmake builds the tests and benchmarks only where their
# libraries are found; a first configuration looks for none of the test
# libraries; the plot files a run writes in samples/ are ignored by git.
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
for package in cmake g++ pkg-config libsdl2-dev libncurses-dev libchafa-dev libpng-dev zlib1g-dev; do
  grep -qx "$package" "$work/run" || fail "make run does not install $package"
done
for package in libgtest-dev libgmock-dev libbenchmark-dev libgif-dev clang-16 xvfb hp2xx imagemagick tmux lintian; do
  ! grep -qx "$package" "$work/run" || fail "make run installs $package"
  grep -qx "$package" "$work/test" || fail "make test does not install $package"
done

# Without dpkg-query nothing is installed, and the set-up says so.
mkdir "$work/plain"
for tool in grep id nproc; do ln -s "$(command -v $tool)" "$work/plain/$tool"; done
cp "$work/bin/apt-get" "$work/plain/apt-get"
rm -f "$work/installed"
PATH="$work/plain" "$(command -v make)" -s -C "$source" SUDO= deps >"$work/plain.log" 2>&1 ||
  { cat "$work/plain.log"; fail "make deps fails without dpkg-query"; }
[ ! -e "$work/installed" ] || fail "make deps runs apt-get without dpkg-query"
grep -q 'No dpkg-query: not installing packages; this needs the Debian packages cmake make g++' "$work/plain.log" ||
  { cat "$work/plain.log"; fail "make deps does not say why it installs nothing"; }

# A configuration made to fail (a pkg-config that does not run) names the
# package and make run, leaves no cache behind, and the next make configures.
PKG_CONFIG=/bin/false make -s -C "$source" BUILD="$work/wedged" configure >"$work/wedged.log" 2>&1 &&
  fail "a configuration with a pkg-config that does not run succeeds"
grep -q 'install the Debian package pkg-config' "$work/wedged.log" || { cat "$work/wedged.log"; fail "no package named"; }
grep -q 'make run installs' "$work/wedged.log" || fail "the failed configuration does not point to make run"
[ ! -e "$work/wedged/CMakeCache.txt" ] || fail "the failed configuration leaves its cache"
make -s -C "$source" BUILD="$work/wedged" configure >"$work/wedged.log" 2>&1 ||
  { cat "$work/wedged.log"; fail "the configuration after a failed one"; }
make -s -C "$work/wedged" compressed_docs >"$work/wedged.log" 2>&1 ||
  { cat "$work/wedged.log"; fail "building after a failed configuration"; }

# A library that is missing stops the configuration with the name of its
# package: pkg-config answers that it knows no such module, or CMake is told
# not to find the library. Each line: the module or library hidden, the
# Debian package the message must name.
printf '#!/bin/sh\nfor a; do [ "$a" = "$HIDDEN" ] && exit 1; done\nexec pkg-config "$@"\n' >"$work/pkg-config"
chmod +x "$work/pkg-config"
while read -r hidden package; do
  case $hidden in
    [A-Z]*) hide="-DCMAKE_DISABLE_FIND_PACKAGE_$hidden=ON" ;;
    *) hide= ;;
  esac
  HIDDEN=$hidden PKG_CONFIG="$work/pkg-config" cmake -S "$source" -B "$work/missing-$hidden" $hide \
    -DRASTRON_TESTS=OFF -DRASTRON_BENCH=OFF >"$work/missing.log" 2>&1 && fail "configured without $hidden"
  grep -q "install the Debian package $package " "$work/missing.log" ||
    { cat "$work/missing.log"; fail "without $hidden: $package is not named"; }
done <<LIBRARIES
sdl2 libsdl2-dev
ncursesw libncurses-dev
chafa libchafa-dev
PNG libpng-dev
ZLIB zlib1g-dev
LIBRARIES

# Plain cmake builds the tests and the benchmarks where their libraries are
# found, leaves them out where not, and says which. Each line: the library
# CMake is told not to find (- for none), then a line the output must hold.
while read -r hidden said; do
  hide=
  [ "$hidden" = - ] || hide="-DCMAKE_DISABLE_FIND_PACKAGE_$hidden=ON"
  [ -d "$work/plain-$hidden" ] || cmake -S "$source" -B "$work/plain-$hidden" $hide >"$work/plain-$hidden.log" 2>&1 ||
    { cat "$work/plain-$hidden.log"; fail "plain cmake without $hidden"; }
  grep -qxF -- "-- $said" "$work/plain-$hidden.log" || { cat "$work/plain-$hidden.log"; fail "without $hidden: not '$said'"; }
done <<PARTS
- Tests: built
- Benchmarks: built
GTest Tests: not built, as these Debian packages are missing: libgtest-dev libgmock-dev (-DRASTRON_TESTS=ON requires them)
GTest Benchmarks: built
benchmark Tests: built
benchmark Benchmarks: not built, as these Debian packages are missing: libbenchmark-dev (-DRASTRON_BENCH=ON requires them)
GIF Tests: not built, as these Debian packages are missing: libgif-dev (-DRASTRON_TESTS=ON requires them)
GIF Benchmarks: not built, as these Debian packages are missing: libgif-dev (-DRASTRON_BENCH=ON requires them)
PARTS
[ -f "$work/plain-GTest/Makefile" ] && ! grep -q rastron_tests "$work/plain-GTest/Makefile" ||
  fail "plain cmake without GoogleTest builds the tests"
# Asked for, tests whose libraries are missing stop the configuration.
cmake -S "$source" -B "$work/required" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DRASTRON_TESTS=ON \
  >"$work/required.log" 2>&1 && fail "configured the tests without GoogleTest"
grep -q 'these Debian packages are missing: libgtest-dev libgmock-dev' "$work/required.log" ||
  { cat "$work/required.log"; fail "the tests asked for do not name their packages"; }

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
