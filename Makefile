# Thin wrapper over CMake: `make run` builds and starts the program, `make test` runs every test.
# The program is built in build/ (Release); the test builds have folders of
# their own, so that `make test` never changes what `make` and `make install` build.
BUILD      ?= build
TEST_BUILD ?= build-test
ASAN_BUILD ?= build-asan
WINDOWS_BUILD      ?= build-windows
WINDOWS_TEST_BUILD ?= build-windows-test
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)

.PHONY: all run test test-fast test-asan test-windows windows install package dist captures bench bench-doc account-cost clean

# What is installed: the program, its manual page and its changelog. The
# tests and benchmarks are built only by the targets that run them.
PROGRAM_TARGETS := lumconvert lum_manual_page lum_changelog

all: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

run: all
	$(BUILD)/lumconvert

# Configures a test build (warnings as errors; a plain build does not treat
# them so) and stops with what to install where GoogleTest is missing.
define configure_tests
	cmake -S . -B $(1) -G Ninja -DLUM_TESTS=ON -DLUM_WERROR=ON $(2) >/dev/null
	@grep -qx 'LUM_TESTS_BUILT:INTERNAL=ON' $(1)/CMakeCache.txt || { \
	  echo "make test: GoogleTest is not installed, so the tests cannot be built."; \
	  echo "Install it (Debian: apt-get install libgtest-dev) and run make test again."; exit 1; }
endef

# RelWithDebInfo: optimised as users' builds are, with the symbols a failure
# needs. CI builds the Release program on its own.
test-fast:
	$(call configure_tests,$(TEST_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	$(call configure_tests,$(ASAN_BUILD),-DLUM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

test: test-fast test-asan

# The Windows program, cross-compiled with MinGW-w64 (cmake/mingw-w64-x86_64.cmake).
define configure_windows
	@command -v x86_64-w64-mingw32-g++-posix >/dev/null || { \
	  echo "make: MinGW-w64 is not installed, so the Windows program cannot be built."; \
	  echo "Install it (Debian: apt-get install g++-mingw-w64-x86-64) and run make again."; exit 1; }
	cmake -S . -B $(1) -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake $(2) >/dev/null
endef

# lumconvert.exe and its .zip (with README, LICENSE and CHANGELOG), in build-windows/:
# lumconvert-VERSION-windows-x64.zip.
windows:
	$(call configure_windows,$(WINDOWS_BUILD),-DLUM_TESTS=OFF)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cd $(WINDOWS_BUILD) && rm -f lumconvert-*-windows-x64.zip && cpack -G ZIP

# The Windows program under Wine (apt-get install wine), held against the
# Linux program of the test build: see tests/windows/wine-tests.sh.
test-windows:
	$(call configure_tests,$(TEST_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	cmake --build $(TEST_BUILD) -j $(JOBS) --target lumconvert lum_gedgen lum_e2e_tests
	$(call configure_windows,$(WINDOWS_TEST_BUILD),-DLUM_TESTS=ON -DLUM_WERROR=ON)
	cmake --build $(WINDOWS_TEST_BUILD) -j $(JOBS)
	cd $(WINDOWS_TEST_BUILD) && rm -f lumconvert-*-windows-x64.zip && cpack -G ZIP >/dev/null
	tests/windows/wine-tests.sh --linux $(TEST_BUILD)/lumconvert --gedgen $(TEST_BUILD)/bench/lum_gedgen \
	  --e2e-tests $(TEST_BUILD)/lum_e2e_tests --windows $(WINDOWS_TEST_BUILD)/lumconvert.exe \
	  --hold-lock $(WINDOWS_TEST_BUILD)/lum_hold_folder_lock.exe --unit-tests $(WINDOWS_TEST_BUILD)/lum_tests.exe \
	  --zip $$(ls $(WINDOWS_TEST_BUILD)/lumconvert-*-windows-x64.zip) --prefix $(WINDOWS_TEST_BUILD)/wine \
	  --real $$(sed -n 's/^LUM_SHARED_DIR:PATH=//p' $(TEST_BUILD)/CMakeCache.txt)/gedcom-real

# Figures only: `make bench BENCH_ARGS=--large` adds the million-individual file.
bench: all
	cmake --build $(BUILD) -j $(JOBS) --target lum_bench lum_gedgen
	$(BUILD)/bench/lum_bench $(BENCH_ARGS)

# Figures only: the instructions an import spends on its account (needs
# valgrind); ACCOUNT_BEFORE=FILE compares with an earlier build's import.
account-cost: all
	cmake --build $(BUILD) -j $(JOBS) --target lum_gedgen
	scripts/account-cost.sh --binary $(BUILD)/lumconvert --gedgen $(BUILD)/bench/lum_gedgen \
	  $(if $(ACCOUNT_BEFORE),--before $(ACCOUNT_BEFORE))

# Runs the benchmark and writes docs/BENCHMARKS.md from what it prints.
bench-doc: all
	cmake --build $(BUILD) -j $(JOBS) --target lum_bench
	scripts/write-benchmarks.py --bench $(BUILD)/bench/lum_bench $(BENCH_ARGS)

# The program stripped and its manual page. DESTDIR, from the environment or
# the command line, reaches cmake --install, which puts the files under it:
# DESTDIR=/tmp/stage make install PREFIX=/usr.
install: all
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package and the .tar.gz, in build/.
package: all
	cd $(BUILD) && cpack -G "DEB;TGZ"

# The sources alone, from git, as build/lumconvert-VERSION.tar.gz (in the
# build folder, which git ignores): the tree of the commit checked out, with
# packaging/source-version filled in so that a build from it knows its version.
dist:
	@version=$$(cmake -P packaging/version.cmake) && mkdir -p $(BUILD) && \
	  git archive --format=tar.gz --prefix=lumconvert-$$version/ -o $(BUILD)/lumconvert-$$version.tar.gz HEAD && \
	  echo "$(BUILD)/lumconvert-$$version.tar.gz"

# Takes the README's screen captures again from the program.
captures: all
	scripts/capture-screens.sh --binary $(BUILD)/lumconvert --update-readme

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(WINDOWS_BUILD) $(WINDOWS_TEST_BUILD)
