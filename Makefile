# Front door over CMake. `make test` and `make run` install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all bootstrap configure build test run bench test-sanitize fuzz clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

configure:
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: bootstrap build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: bootstrap build
	@bash scripts/run.sh $(BUILD_DIR)/bin/zandrel

bench: bootstrap build
	@bash bench/run.sh $(BUILD_DIR)

test-sanitize: bootstrap
	@$(MAKE) --no-print-directory test BUILD_DIR=build-sanitize \
	    CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DZANDREL_SANITIZE=ON"

fuzz: bootstrap
	@bash tests/fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz
