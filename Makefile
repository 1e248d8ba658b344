# Everything installs what it needs first, so a fresh Debian machine needs nothing else.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
WINDOWS_DIR ?= build-windows
WINDOWS32_DIR ?= build-windows-i686
JOBS ?= $(shell nproc)

.PHONY: all deps build run demo test test-sanitize test-windows bench pictures format clean

all: build

deps:
	@./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	./$(BUILD_DIR)/bin/orva-reader

demo: build
	./$(BUILD_DIR)/bin/orva-reader-demo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVA_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j$(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j$(JOBS)

# The core and its tests as 64-bit Windows programs, run under Wine; then the same core for
# 32-bit Windows, which these machines cannot run, as a build check.
test-windows:
	./scripts/install-deps.sh windows
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_DIR) -j$(JOBS)
	cd $(WINDOWS_DIR) && ctest --output-on-failure -j$(JOBS); status=$$?; \
		$(CURDIR)/scripts/run-under-wine.sh $$PWD/wineprefix --finish; exit $$status
	cmake -S . -B $(WINDOWS32_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release -DORVA_WINDOWS_TESTS=OFF
	cmake --build $(WINDOWS32_DIR) -j$(JOBS)

bench: build
	./scripts/run-benchmarks.sh $(BUILD_DIR)

pictures:
	./scripts/draw-pictures.sh

format: deps
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(WINDOWS_DIR) $(WINDOWS32_DIR)
