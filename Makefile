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

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer. Leak
# reports from libraries we do not build are suppressed by name (tests/faults/lsan.supp).
# Full stacks (fast_unwind_on_malloc=0), since Qt keeps no frame pointers and the
# suppressions match functions deep in them.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1 \
    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/faults/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: bootstrap
	@$(SANITIZER_ENV) $(MAKE) --no-print-directory test BUILD_DIR=build-sanitize \
	    CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_SANITIZE=ON"

fuzz: bootstrap
	@bash tests/fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz
