# Thin wrapper over CMake: `make run` builds and starts the program, `make test` runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)

.PHONY: all run test test-fast test-asan install captures bench clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DLUM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DLUM_WERROR=ON

run: all
	./$(BUILD)/lumconvert

# The test builds treat warnings as errors; a plain build (make, make run) does not.
test-fast: $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) -DLUM_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

test: test-fast test-asan

# Figures only: `make bench BENCH_ARGS=--large` adds the million-individual file.
bench: all
	./$(BUILD)/bench/lum_bench $(BENCH_ARGS)

# DESTDIR, from the environment or the command line, reaches cmake --install,
# which puts the files under it: DESTDIR=/tmp/stage make install PREFIX=/usr.
install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# Takes the README's screen captures again from the program.
captures: all
	scripts/capture-screens.sh --binary $(BUILD)/lumconvert --update-readme

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
