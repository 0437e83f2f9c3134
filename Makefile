# Front door over CMake. Each target first installs the Debian packages it needs
# (scripts/bootstrap.sh TARGET), then configures quietly and builds what it uses.
BUILD_DIR ?= build
PACKAGE_BUILD_DIR ?= build-package
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_APP_BUILD_DIR ?= build-windows-app
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The developer build is the strict one: `make run`, `make build` and `make test`
# share build/ and its flags, so the second command rebuilds nothing the first
# built. Only the package build (debian/rules) leaves warnings as warnings.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_WERROR=ON
PREFIX ?= /usr/local
DESTDIR ?=

# Progress lines only: no "Entering/Leaving directory" from the makes CMake runs.
MAKEFLAGS += --no-print-directory

# The two programs, and the compressed manual pages that install needs.
PROGRAMS = zandrel zandrel-cli

.PHONY: format all bootstrap configure build programs test run install uninstall package test-package \
        bench test-sanitize fuzz windows test-windows windows-qt windows-app test-windows-app \
        release clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh test

# CMake's output is kept in the build folder and shown only when it fails.
define configure_in
	@mkdir -p $(1)
	@cmake -S . -B $(1) $(2) >$(1)/configure.log 2>&1 || \
	    { cat $(1)/configure.log; echo "make: configuring $(1) failed (log: $(1)/configure.log)"; exit 1; }
endef

configure:
	$(call configure_in,$(BUILD_DIR),$(CMAKE_FLAGS))

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

programs: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PROGRAMS)

test:
	@bash scripts/bootstrap.sh test
	@bash scripts/format.sh --check
	@bash scripts/check-includes.sh
	@$(MAKE) build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Rewrites every tracked C++ file in the house style (.clang-format); `make test`
# fails while one has drifted.
format:
	@bash scripts/format.sh

# The display is checked before anything is installed or built.
run:
	@bash scripts/run.sh --check
	@bash scripts/bootstrap.sh run
	@$(MAKE) programs
	@bash scripts/run.sh $(BUILD_DIR)/bin/zandrel

# Stripped programs into PREFIX (DESTDIR too); install_manifest.txt in the build
# folder lists every path it wrote, and make uninstall removes exactly those and
# then the folders the install made that are empty again.
install:
	@bash packaging/install-tree.sh check "$(BUILD_DIR)" "$(PREFIX)"
	@bash scripts/bootstrap.sh run
	@$(MAKE) programs
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zandrel_docs
	@bash packaging/install-tree.sh install "$(BUILD_DIR)" "$(PREFIX)"

uninstall:
	@bash packaging/install-tree.sh uninstall "$(BUILD_DIR)"

# The Debian packages (zandrel, zandrel-cli and their dbgsym) from debian/, built
# by dpkg-buildpackage in a scratch copy. DEB_BUILD_OPTIONS=nocheck skips the tests.
package:
	@bash scripts/bootstrap.sh package
	@bash packaging/build-package.sh $(PACKAGE_BUILD_DIR) $(JOBS)

# The packages as a user gets them, make install and uninstall, and a second build
# in another folder, later, that must give the same bytes.
test-package: package
	@bash tests/package/package-test.sh $(PACKAGE_BUILD_DIR) $(BUILD_DIR)
	@bash tests/package/reproducible.sh $(PACKAGE_BUILD_DIR) $(PACKAGE_BUILD_DIR)-again $(JOBS)

bench:
	@bash scripts/bootstrap.sh bench
	@$(MAKE) build
	@bash bench/run.sh $(BUILD_DIR)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer. Leak
# reports from libraries we do not build are suppressed by name (tests/faults/lsan.supp).
# Full stacks (fast_unwind_on_malloc=0), since Qt keeps no frame pointers and the
# suppressions match functions deep in them.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1 \
    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/faults/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize:
	@bash scripts/bootstrap.sh sanitize
	@$(SANITIZER_ENV) $(MAKE) test BUILD_DIR=build-sanitize \
	    CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_WERROR=ON -DZANDREL_SANITIZE=ON"

fuzz:
	@bash scripts/bootstrap.sh fuzz
	@bash tests/fuzz/run.sh $(FUZZ_SECONDS)

# zandrel-cli.exe for 64-bit Windows, cross-built with mingw-w64 (no window: there
# is no Qt for it). Its tests run under wine; cli_matches_host compares its
# cipher text with that of a zandrel-cli built for this machine beside it.
WINDOWS_CMAKE_FLAGS = -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DZANDREL_GUI=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_HOST_CLI=$(CURDIR)/$(WINDOWS_BUILD_DIR)/host/bin/zandrel-cli

windows:
	@bash scripts/bootstrap.sh windows
	$(call configure_in,$(WINDOWS_BUILD_DIR),$(WINDOWS_CMAKE_FLAGS))
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target zandrel-cli
	@ls $(WINDOWS_BUILD_DIR)/bin/zandrel-cli.exe

test-windows: windows
	$(call configure_in,$(WINDOWS_BUILD_DIR)/host,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_GUI=OFF -DZANDREL_TESTS=OFF)
	@cmake --build $(WINDOWS_BUILD_DIR)/host -j $(JOBS) --target zandrel-cli
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)
	@bash scripts/test-windows.sh $(WINDOWS_BUILD_DIR)

# Qt 6 cross-built for Windows, once, into a cache outside the tree that is keyed by
# what decides its contents (scripts/windows-qt.sh): about 40 processor-minutes.
windows-qt:
	@JOBS=$(JOBS) bash scripts/windows-qt.sh build

# The window for Windows on that Qt, with zandrel-cli.exe: the portable zip and the
# installer in $(WINDOWS_APP_BUILD_DIR)/.
windows-app:
	@bash scripts/windows-app.sh $(WINDOWS_APP_BUILD_DIR) $(JOBS)

# The installer and the installed window under wine; this machine's zandrel-cli
# decrypts the window's cipher text.
test-windows-app: windows-app
	$(call configure_in,$(WINDOWS_APP_BUILD_DIR)/host,-DCMAKE_BUILD_TYPE=Release -DZANDREL_GUI=OFF -DZANDREL_TESTS=OFF)
	@cmake --build $(WINDOWS_APP_BUILD_DIR)/host -j $(JOBS) --target zandrel-cli
	@bash tests/wine/run.sh $(WINDOWS_APP_BUILD_DIR)

# What is published: the Debian packages (with their debug symbols), the zip and the installer, with their sums.
release: package windows-app
	@rm -rf dist && mkdir -p dist
	@cp $(PACKAGE_BUILD_DIR)/*.deb $(WINDOWS_APP_BUILD_DIR)/zandrel-*-windows-x64.zip \
	    $(WINDOWS_APP_BUILD_DIR)/zandrel-*-setup-x64.exe dist/
	@cd dist && sha256sum -- * >SHA256SUMS && cat SHA256SUMS

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz $(PACKAGE_BUILD_DIR) $(PACKAGE_BUILD_DIR)-again $(WINDOWS_BUILD_DIR) \
	    $(WINDOWS_APP_BUILD_DIR) dist
