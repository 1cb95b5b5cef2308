# Thin wrapper over CMake: `make run` builds and starts the program, `make test` runs every test.
# The program is built in build/ (Release); the test builds have folders of
# their own, so that `make test` never changes what `make` and `make install` build.
BUILD      ?= build
TEST_BUILD ?= build-test
ASAN_BUILD ?= build-asan
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)

.PHONY: all run test test-fast test-asan install package captures bench bench-doc clean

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

# Figures only: `make bench BENCH_ARGS=--large` adds the million-individual file.
bench: all
	cmake --build $(BUILD) -j $(JOBS) --target lum_bench lum_gedgen
	$(BUILD)/bench/lum_bench $(BENCH_ARGS)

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

# Takes the README's screen captures again from the program.
captures: all
	scripts/capture-screens.sh --binary $(BUILD)/lumconvert --update-readme

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD)
