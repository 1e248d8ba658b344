# Everything installs what it needs first, so a fresh Debian machine needs nothing else.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
QT5_DIR ?= build-qt5
HARDWARE_DIR ?= build-hardware
PACKAGE_DIR ?= build-package
PACKAGE_TEST_DIR ?= build-package-test
WINDOWS_DIR ?= build-windows
WINDOWS32_DIR ?= build-windows-i686
WINDOWS_PACKAGE_DIR ?= build-package-windows
WINDOWS_PACKAGE_TEST_DIR ?= build-package-windows-test
CORE_DIR ?= build-core
FIRMWARE_DIR ?= build-firmware
BOARD_DIR ?= build-board
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# The trees share their unchanged files through ccache (installed with the rest): the core
# compiles alike for the window, the core alone, Qt 5 and the emulated PC.
export CMAKE_CXX_COMPILER_LAUNCHER ?= ccache
export CCACHE_BASEDIR ?= $(CURDIR)
# Every build here makes warnings errors; only the package build, of released code that a newer
# compiler may warn about, does not.
CHECKED = -DORVA_WERROR=ON

.PHONY: all deps deps-package deps-package-check build run demo test test-sanitize test-qt5 \
	test-windows test-core test-hardware firmware test-board bench pictures format clean package \
	test-package package-windows test-package-windows install uninstall

all: build

deps:
	@./scripts/install-deps.sh

deps-package:
	@./scripts/install-deps.sh package

deps-package-check:
	@./scripts/install-deps.sh package package-check

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CHECKED)
	cmake --build $(BUILD_DIR) -j$(JOBS)

# A window's targets check for a desktop before building, so that a terminal without one gets
# one clear line.
NEEDS_DISPLAY = @if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	    echo "make $@ needs a graphical session: DISPLAY and WAYLAND_DISPLAY are not set" >&2; \
	    exit 1; \
	fi

run:
	$(NEEDS_DISPLAY)
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/bin/orva-reader

# Builds only the program it runs and orva-card, which reads the same demo card, not the tests
# and benchmarks.
demo:
	$(NEEDS_DISPLAY)
	@$(MAKE) --no-print-directory deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CHECKED)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target orva-reader-demo orva-card
	./$(BUILD_DIR)/bin/orva-reader-demo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

# Unoptimised: the sanitizers miss nothing for it, the tests still take under two minutes, and
# the tree compiles in half the time it takes at -O2.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g -DNDEBUG" -DORVA_SANITIZE=ON $(CHECKED)
	cmake --build $(SANITIZE_DIR) -j$(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j$(JOBS)

# The whole program and suite against Qt 5.15, beside the Qt 6 build.
test-qt5:
	@./scripts/install-deps.sh qt5
	cmake -S . -B $(QT5_DIR) -DCMAKE_BUILD_TYPE=Release -DORVA_QT_MAJOR=5 $(CHECKED)
	cmake --build $(QT5_DIR) -j$(JOBS)
	cd $(QT5_DIR) && ctest --output-on-failure -j$(JOBS)

# The whole program and suite as 64-bit Windows programs, run under Wine: the window's tests on
# the offscreen platform, its smoke tests on the windows platform under Xvfb. The static Qt for
# Windows is built on the first run (half an hour or more) and found afterwards.
# Each prefix that the tests start programs in keeps its Wine server for the whole run (see
# docs/testing.md). The reader board's tests there run the firmware in test-board's simulator,
# a Linux program of the board tree. Then the core and orva-card for 32-bit Windows, which
# these machines cannot run, as a build check.
test-windows: deps firmware
	./scripts/install-deps.sh windows
	./scripts/build-qt-windows.sh >/dev/null
	$(CONFIGURE_BOARD)
	cmake --build $(BOARD_DIR) -j$(JOBS) --target orva-board-sim
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_PREFIX_PATH="$$(./scripts/build-qt-windows.sh --prefix)" -DCMAKE_BUILD_TYPE=Release \
		-DORVA_BUILD_GUI=ON $(CHECKED) -DORVA_BOARD_FIRMWARE_DIR=$(abspath $(FIRMWARE_DIR)) \
		-DORVA_BOARD_SIM=$(abspath $(BOARD_DIR))/bin/orva-board-sim
	cmake --build $(WINDOWS_DIR) -j$(JOBS)
	cd $(WINDOWS_DIR) && for prefix in wineprefix wineprefix-comma; do \
		$(CURDIR)/scripts/run-under-wine.sh $$PWD/$$prefix --serve || exit 1; done && \
		ctest --output-on-failure -j$(JOBS); status=$$?; \
		for prefix in wineprefix wineprefix-comma; do \
		$(CURDIR)/scripts/run-under-wine.sh $$PWD/$$prefix --finish; done; exit $$status
	cmake -S . -B $(WINDOWS32_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
		-DCMAKE_BUILD_TYPE=Release -DORVA_BUILD_GUI=OFF -DORVA_BUILD_TESTS=OFF $(CHECKED)
	cmake --build $(WINDOWS32_DIR) -j$(JOBS)
	i686-w64-mingw32-objdump -f $(WINDOWS32_DIR)/bin/orva-card.exe | grep 'file format pei-i386'

# The core, orva-card and their tests with Qt hidden from CMake: they need none.
test-core: deps
	cmake -S . -B $(CORE_DIR) -DCMAKE_BUILD_TYPE=Release -DORVA_BUILD_GUI=OFF $(CHECKED) \
		-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON
	cmake --build $(CORE_DIR) -j$(JOBS)
	cd $(CORE_DIR) && ctest --output-on-failure -j$(JOBS)

# The reader board's sketch, built as the Arduino IDE builds it: FIRMWARE_DIR/orva-board.hex and
# orva-board.elf, and a build of another protocol number for the tests in protocol-2/.
firmware:
	@./scripts/install-deps.sh board
	./scripts/build-firmware.sh $(FIRMWARE_DIR)

# The firmware in a simulated ATmega328P with the card on its pins, read by orva-card and the
# window; built like the build target's tree, so that ccache serves its objects to both.
CONFIGURE_BOARD = cmake -S . -B $(BOARD_DIR) -DCMAKE_BUILD_TYPE=Release $(CHECKED) \
	-DORVA_BOARD_TESTS=ON -DORVA_BOARD_FIRMWARE_DIR=$(abspath $(FIRMWARE_DIR))
test-board: deps firmware
	$(CONFIGURE_BOARD)
	cmake --build $(BOARD_DIR) -j$(JOBS) --target orva-board-tests orva-board-sim orva-card \
		orva-board-window-tests
	cd $(BOARD_DIR) && ctest --output-on-failure -j$(JOBS) -L board

# The port access on Debian's own kernel in an emulated PC with two parallel ports, and the
# reader board's firmware there in a simulated chip behind emulated USB.
test-hardware: firmware
	@./scripts/install-deps.sh hardware
	./tests/hardware/run.sh $(HARDWARE_DIR) $(abspath $(FIRMWARE_DIR))

bench: build
	./scripts/run-benchmarks.sh $(BUILD_DIR) $(WINDOWS_DIR) $(WINDOWS_PACKAGE_DIR) $(HARDWARE_DIR)

pictures:
	@./scripts/install-deps.sh pictures
	./scripts/draw-pictures.sh

# The Debian package, built with Debian's hardening flags and stripped; tests are not built, and
# warnings stay warnings.
package: deps-package firmware
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DORVA_BUILD_TESTS=OFF -DORVA_WERROR=OFF \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)" \
	    -DORVA_BOARD_FIRMWARE_DIR=$(abspath $(FIRMWARE_DIR))
	cmake --build $(PACKAGE_DIR) -j$(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB

# Builds the package afresh, checks it, installs it, starts it and purges it again.
test-package: deps-package-check
	rm -rf $(PACKAGE_TEST_DIR)
	$(MAKE) --no-print-directory package PACKAGE_DIR=$(PACKAGE_TEST_DIR)
	./tests/package/check-package.sh $(PACKAGE_TEST_DIR)
	./tests/package/check-make-targets.sh $(PACKAGE_TEST_DIR)

# The Windows download: a zip and an installer of orva-reader.exe and orva-card.exe, stripped,
# with no tests built. Unlike the Debian package's, its compiler is the one the tests use, whose
# warnings are errors: built alike, it takes their objects from ccache.
package-windows: firmware
	./scripts/install-deps.sh windows
	./scripts/build-qt-windows.sh >/dev/null
	cmake -S . -B $(WINDOWS_PACKAGE_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_PREFIX_PATH="$$(./scripts/build-qt-windows.sh --prefix)" -DCMAKE_BUILD_TYPE=Release \
		-DORVA_BUILD_GUI=ON -DORVA_BUILD_TESTS=OFF $(CHECKED) \
		-DORVA_BOARD_FIRMWARE_DIR=$(abspath $(FIRMWARE_DIR))
	cmake --build $(WINDOWS_PACKAGE_DIR) -j$(JOBS)
	./packaging/windows/make-download.sh $(WINDOWS_PACKAGE_DIR)

# Builds the download afresh, then installs it silently under Wine, starts the installed window
# and uninstalls it again.
test-package-windows:
	rm -rf $(WINDOWS_PACKAGE_TEST_DIR)
	$(MAKE) --no-print-directory package-windows WINDOWS_PACKAGE_DIR=$(WINDOWS_PACKAGE_TEST_DIR)
	./tests/package/check-windows-download.sh $(WINDOWS_PACKAGE_TEST_DIR)

install: deps-package build firmware
	./scripts/source-install.sh install $(BUILD_DIR) $(PREFIX)

uninstall: deps-package
	./scripts/source-install.sh uninstall $(BUILD_DIR) $(PREFIX)

format: deps
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(QT5_DIR) $(WINDOWS_DIR) $(WINDOWS32_DIR) $(CORE_DIR) \
	    $(FIRMWARE_DIR) $(BOARD_DIR) $(HARDWARE_DIR) $(PACKAGE_DIR) $(PACKAGE_TEST_DIR) \
	    $(WINDOWS_PACKAGE_DIR) $(WINDOWS_PACKAGE_TEST_DIR)
