# make               build the programs and the help into build/bin/
# make run           build, then start Tollendar in build/bin/ (needs a graphical display)
# make test          build with the tests, then run every test
# make install       build, then install into PREFIX (default /usr/local; DESTDIR is honoured)
# make windows       cross-build the Windows folder, zip and installer in build-windows/
# make test-windows  run the Windows tests under Wine
# make screenshots-windows  the window, its menus and the About box under Wine, in build-windows/screenshots/
# make deb           build the Debian package in build-deb/ and judge it with lintian
# make test-deb      build the package, then test it unpacked and as installed
# JOBS (default: the number of processors) is how many compile at once.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE_ARGS ?=
# A new build folder is made for Ninja; one made before keeps its generator.
GENERATOR ?= Ninja

WINDOWS_BUILD ?= build-windows
DEB_BUILD ?= build-deb

# Builds made for make show no "Entering directory" line for each folder.
MAKEFLAGS += --no-print-directory

# $(call configure,FOLDER,CMAKE OPTIONS): only warnings and errors are shown.
configure = cmake -S . -B $(1) $(if $(wildcard $(1)/CMakeCache.txt),,-G "$(GENERATOR)") $(2) $(CMAKE_ARGS) >/dev/null

.PHONY: all deps deps-test build build-tests run test install bench screenshots fuzz test-sanitize windows deps-windows \
	test-windows screenshots-windows deps-deb deb test-deb clean

all: build

deps:
	@scripts/install-deps

deps-test:
	@scripts/install-deps --test

# Building to run needs no test tools: the tests are left out, and come back
# with make test (the folder is configured again, which takes a few seconds).
build: deps
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=OFF)
	@cmake --build $(BUILD) -j$(JOBS)

build-tests: deps-test
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON)
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@cd $(BUILD)/bin && ./tollendar

test: build-tests
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	cmake --build $(BUILD) --target benchmarks -j$(JOBS)
	$(BUILD)/bench/run-benchmarks
	$(BUILD)/bench/tool-bench
	$(BUILD)/bench/startup-bench

screenshots: build
	cmake --build $(BUILD) --target screenshots

# The Windows build: the same sources cross-built with mingw-w64 against a Qt
# built once per machine from Debian's sources (scripts/build-windows-deps),
# liblzma likewise (scripts/build-windows-xz, named to CMake outside the
# tool chain's search roots), the folder build-windows/bin/, the download
# build-windows/tollendar-windows.zip and the installer
# build-windows/tollendar-VERSION-setup.msi. It takes the help documents and
# the icon tool from the Linux build.
deps-windows:
	@scripts/install-deps --windows

windows: build deps-windows
	@prefix=$$(JOBS=$(JOBS) scripts/build-windows-deps) && xz=$$(JOBS=$(JOBS) scripts/build-windows-xz) && \
	if [ "$$(cat $(WINDOWS_BUILD)/.qt-prefix 2>/dev/null)" != "$$prefix" ]; then \
	  rm -rf $(WINDOWS_BUILD)/CMakeCache.txt $(WINDOWS_BUILD)/CMakeFiles; fi && \
	cmake --no-warn-unused-cli -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake \
	  -DTOLLENDAR_WINDOWS_PREFIX="$$prefix" -DCMAKE_PREFIX_PATH="$$prefix" -DQT_HOST_PATH=/usr \
	  -DLIBLZMA_INCLUDE_DIR="$$xz/include" -DLIBLZMA_LIBRARY="$$xz/lib/liblzma.a" \
	  -DCMAKE_BUILD_TYPE=Release -DTOLLENDAR_HOST_BIN_DIR="$(abspath $(BUILD))/bin" \
	  -DTOLLENDAR_HOST_MAKE_ICONS="$(abspath $(BUILD))/tools/make-icons" $(CMAKE_ARGS) >/dev/null && \
	echo "$$prefix" > $(WINDOWS_BUILD)/.qt-prefix
	@cmake --build $(WINDOWS_BUILD) -j$(JOBS)
	@cmake --build $(WINDOWS_BUILD) --target windows_zip windows_msi

test-windows: windows
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j$(JOBS)

# On Windows' own platform plug-in, with Wine's fonts, on a virtual display.
screenshots-windows: windows
	@cmake --build $(WINDOWS_BUILD) --target screenshots

# The Debian package, from a copy of the tree (scripts/make-deb):
# $(DEB_BUILD)/tollendar_VERSION-REVISION_ARCH.deb and its -dbgsym, judged by lintian.
deps-deb:
	@scripts/install-deps --deb

deb: deps-deb
	@JOBS=$(JOBS) scripts/make-deb $(DEB_BUILD)

# The package's own test (tests/deb/): lintian, its contents against the
# README, its programs' hardening, and the installed-tree checks of
# tests/install run on the package unpacked into a temporary root.
# Where there is no dpkg-deb (not a Debian system) it is skipped.
test-deb:
	@if command -v dpkg-deb >/dev/null; then \
	  $(MAKE) deb build-tests && tests/deb/check-package $(DEB_BUILD) $(BUILD); \
	else echo "test-deb: skipped: dpkg-deb is missing (not a Debian system)"; fi

# Each fuzz target for FUZZ_SECONDS (default 5 minutes), on a copy of its seed corpus.
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = textlines textfile commandline picture demopage swfreader batchlist
fuzz: deps-test
	@CC=clang CXX=clang++ $(call configure,build-fuzz,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLLENDAR_FUZZ=ON)
	@cmake --build build-fuzz -j$(JOBS) --target $(FUZZ_TARGETS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/findings/$$t && cp -n fuzz/corpus/$$t/* build-fuzz/corpus/$$t/ 2>/dev/null; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  ( cd build-fuzz/findings/$$t && QT_QPA_PLATFORM=offscreen ../../fuzz/$$t -max_total_time=$(FUZZ_SECONDS) \
	      -rss_limit_mb=4096 -print_final_stats=1 ../../corpus/$$t ) || exit 1; \
	done

# The whole test suite built with address and undefined-behaviour sanitizers.
test-sanitize: deps-test
	@$(call configure,build-sanitize,-DCMAKE_BUILD_TYPE=Debug -DTOLLENDAR_SANITIZE=ON -DBUILD_TESTING=ON)
	@cmake --build build-sanitize -j$(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) build-fuzz build-sanitize $(WINDOWS_BUILD) $(DEB_BUILD)
