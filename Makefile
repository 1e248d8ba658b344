# Everything installs what it needs first, so a fresh Debian machine needs nothing else.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
HARDWARE_DIR ?= build-hardware
JOBS ?= $(shell nproc)

.PHONY: all deps build run demo test test-sanitize test-hardware bench pictures format clean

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

# The port access on Debian's own kernel in an emulated PC with two parallel ports.
test-hardware:
	@./scripts/install-deps.sh hardware
	./tests/hardware/run.sh $(HARDWARE_DIR)

bench: build
	./scripts/run-benchmarks.sh $(BUILD_DIR)

pictures:
	./scripts/draw-pictures.sh

format: deps
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(HARDWARE_DIR)
