# make run: set up, build and start the viewer; make test: set up, build and
# run every test. Plain make builds build/rastron.

BUILD := build
JOBS ?= $(shell nproc)

# Debian packages the build, the tests and the front-ends need.
PACKAGES := cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
	libpng-dev zlib1g-dev libncurses-dev libchafa-dev libsdl2-dev libgif-dev \
	console-setup-linux dpkg-dev clang-16 libclang-rt-16-dev clang-format-14 tmux ncurses-term xvfb xdotool x11-apps hp2xx imagemagick python3-pil

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

PREFIX ?= /usr/local

.PHONY: all build run test deps configure clean install package man format format-check

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake --preset default

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts in the current directory; where it holds no GIF file, in samples/.
run: deps build
	@if ls | grep -qi '\.gif$$'; then ./$(BUILD)/rastron; else cd samples && ../$(BUILD)/rastron; fi

test: deps build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	cd $(BUILD) && cpack

# The C++ sources formatted by .clang-format with this clang-format, the one
# Debian 12 ships; format-check fails on any line it would change.
CLANG_FORMAT := clang-format-14
SOURCES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	$(CLANG_FORMAT) -i $(SOURCES)

format-check: deps
	$(CLANG_FORMAT) --dry-run --Werror $(SOURCES)

# The manual page is kept generated in the repository; this remakes it.
man:
	pandoc -s -t man docs/rastron.1.md -o docs/rastron.1

clean:
	rm -rf $(BUILD) build-asan build-fuzz
