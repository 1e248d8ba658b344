# Everything installs what it needs first, so a fresh Debian machine needs nothing else.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
QT5_DIR ?= build-qt5
JOBS ?= $(shell nproc)

.PHONY: all deps build run demo test test-sanitize test-qt5 bench pictures format clean

all: build

deps:
	@./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	./$(BUILD_DIR)/bin/orva-reader

# Builds only the program it runs, not the tests and benchmarks.
demo: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j$(JOBS) --target orva-reader-demo
	./$(BUILD_DIR)/bin/orva-reader-demo

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVA_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j$(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j$(JOBS)

# The whole program and suite against Qt 5.15, beside the Qt 6 build.
test-qt5:
	@./scripts/install-deps.sh qt5
	cmake -S . -B $(QT5_DIR) -DCMAKE_BUILD_TYPE=Release -DORVA_QT_MAJOR=5
	cmake --build $(QT5_DIR) -j$(JOBS)
	cd $(QT5_DIR) && ctest --output-on-failure -j$(JOBS)

bench: build
	./scripts/run-benchmarks.sh $(BUILD_DIR)

pictures:
	./scripts/draw-pictures.sh

format: deps
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(QT5_DIR)
