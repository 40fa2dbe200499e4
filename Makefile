# Tindlewick: `make run` installs what is missing to build and run it, builds and starts it;
# `make test` installs what the tests need too, builds and runs every test tier.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test unit desktop desktop-load bench sanitize sanitize-unit fuzz fuzz-run format clean

all: build

# What building and running need; the targets that run tests or benchmarks ask for the test
# tier's packages too (the servers and players the desktop tests start), through DEPS.
DEPS = run
test unit desktop desktop-load bench sanitize sanitize-unit: DEPS = test

deps:
	@./scripts/install-deps.sh $(DEPS)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

# The program alone: each target that runs tests or benchmarks builds those itself.
build: configure
	cmake --build $(BUILD) -j $(JOBS) --target tindlewick

run: build
	@./scripts/run.sh $(BUILD)/tindlewick

# Every tier once: the unit tests under the sanitizers, the desktop and allocation tests on an
# ordinary build (scripts/test.sh); what CI runs.
test: deps
	@JOBS=$(JOBS) ./scripts/test.sh

unit: configure
	cmake --build $(BUILD) -j $(JOBS) --target tw_unit_tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

desktop: configure
	cmake --build $(BUILD) -j $(JOBS) --target tw_desktop_tier
	cd $(BUILD) && ctest --output-on-failure -L desktop

# The desktop tier on two processors shared with two busy loops (RUNS=3 for three runs); the
# script builds the tier's programs first.
desktop-load: configure
	@JOBS=$(JOBS) ./scripts/ci-load.sh $(BUILD)

# The script builds the benchmarks first.
bench: configure
	@JOBS=$(JOBS) ./scripts/bench.sh $(BUILD)

# Every test tier built with AddressSanitizer and UndefinedBehaviorSanitizer (gcc; SAN_CXX=clang++
# for clang); any sanitizer report of any process fails the run.
sanitize: deps
	@./scripts/sanitize.sh build-sanitize all

sanitize-unit: deps
	@./scripts/sanitize.sh build-sanitize unit

# The libFuzzer targets of fuzz/, built with clang; `make fuzz-run FUZZ_SECONDS=600` runs each.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
fuzz:
	@./scripts/install-deps.sh fuzz
	@[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_FUZZ=ON -DTW_TESTS=OFF -DTW_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)

fuzz-run: fuzz
	@./scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
