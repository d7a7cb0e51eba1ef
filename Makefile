# make run: set up, build and start the viewer; make test: set up, build and
# run every test. Plain make builds build/rastron.

BUILD := build
JOBS ?= $(shell nproc)

# Debian packages that building and running the program need.
RUN_PACKAGES := cmake make g++ pkg-config libpng-dev zlib1g-dev libncurses-dev libchafa-dev libsdl2-dev \
	console-setup-linux
# And those the tests, the benchmarks, the fuzz build and the package check need.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev libgif-dev libstb-dev dpkg-dev clang-16 libclang-rt-16-dev \
	tmux ncurses-term kitty-terminfo kitty xvfb xterm xfonts-base xdotool x11-apps hp2xx imagemagick python3-pil librsvg2-bin lintian clang-format-14 \
	timg chafa feh
PACKAGES := $(RUN_PACKAGES) $(TEST_PACKAGES)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

PREFIX ?= /usr/local

.PHONY: all build run test deps deps-run configure configure-tests clean install package man format format-check

all: build

# install-missing PACKAGES: installs those of the packages that are missing.
# Where there is no dpkg-query (not a Debian system) nothing is installed:
# the build then finds what is there and names what it misses.
define install-missing
	@if ! command -v dpkg-query >/dev/null 2>&1; then \
	  echo "No dpkg-query: not installing packages; this needs the Debian packages $(strip $(1)) or their like"; \
	  exit 0; \
	fi; \
	missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

deps-run:
	$(call install-missing,$(RUN_PACKAGES))

deps:
	$(call install-missing,$(PACKAGES))

# configure-with OPTIONS: configures the build. A configuration that fails
# leaves no cache behind (it may hold what failed, such as a pkg-config that
# does not run), so that the next make configures afresh.
define configure-with
	cmake --preset default -B $(BUILD) $(1) || { \
	  rm -f $(BUILD)/CMakeCache.txt; \
	  echo "The configuration failed (above). make run installs the Debian packages that building needs."; \
	  exit 1; }
endef

# The build is configured when its cache and its build system are there.
CONFIGURED = [ -f $(BUILD)/CMakeCache.txt ] && { [ -f $(BUILD)/Makefile ] || [ -f $(BUILD)/build.ninja ]; }

# A first configuration leaves out the tests and benchmarks, whose libraries
# only make test installs; make test turns them on.
configure:
	@$(CONFIGURED) || $(call configure-with,-DRASTRON_TESTS=OFF -DRASTRON_BENCH=OFF)

configure-tests: configure
	@grep -q '^RASTRON_TESTS:[A-Z]*=ON$$' $(BUILD)/CMakeCache.txt && grep -q '^RASTRON_BENCH:[A-Z]*=ON$$' $(BUILD)/CMakeCache.txt || \
	  $(call configure-with,-DRASTRON_TESTS=ON -DRASTRON_BENCH=ON)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts in the current directory; where it holds no GIF file, in samples/.
# The packages are installed before the build begins, also under make -j.
run: deps-run
	@$(MAKE) --no-print-directory build
	@if ls | grep -qi '\.gif$$'; then ./$(BUILD)/rastron; else cd samples && ../$(BUILD)/rastron; fi

test: deps
	@$(MAKE) --no-print-directory configure-tests && $(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# cpack finds the package's library dependencies with dpkg-shlibdeps.
package: build
	$(call install-missing,dpkg-dev)
	cd $(BUILD) && cpack

# The C++ sources formatted by .clang-format with this clang-format, the one
# Debian 12 ships; format-check fails on any line it would change.
CLANG_FORMAT := clang-format-14
SOURCES = $(shell git ls-files '*.cpp' '*.h')

format:
	$(call install-missing,$(CLANG_FORMAT))
	$(CLANG_FORMAT) -i $(SOURCES)

format-check:
	$(call install-missing,$(CLANG_FORMAT))
	$(CLANG_FORMAT) --dry-run --Werror $(SOURCES)

# The manual page is kept generated in the repository; this remakes it.
man:
	pandoc -s -f markdown-smart -t man docs/rastron.1.md -o docs/rastron.1

clean:
	rm -rf $(BUILD) build-asan build-fuzz
