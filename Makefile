# The two commands of the README: `make run` and `make test`. Both set up the machine first.
CMAKE_FLAGS := -G Ninja
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: setup run test build build-test build-fuzz fuzz bench clean

setup:
	./tools/setup.sh

build: setup
	cmake -S . -B build/release $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZE_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS)

run: build
	./build/release/tamoquorvex $(ARGS)

build-test: setup
	cmake -S . -B build/test $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DZE_SANITIZE=ON >/dev/null
	cmake --build build/test -j $(JOBS)

test: build-test build-fuzz
	cd build/test && ctest -j $(JOBS) --output-on-failure --timeout 300
	cd build/fuzz && ctest -j $(JOBS) --output-on-failure

# libFuzzer targets over the engine core (clang, address and undefined-behaviour sanitizers) in
# their own build. The tests give each target FUZZ_SECONDS; run longer campaigns by hand, for example
# build/fuzz/fuzz/rnc_fuzz -max_total_time=600 build/fuzz/fuzz/corpus/rnc_fuzz fuzz/seeds/rnc_fuzz
FUZZ_SECONDS ?= 20
build-fuzz: setup
	cmake -S . -B build/fuzz $(CMAKE_FLAGS) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZE_FUZZ=ON -DZE_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build build/fuzz -j $(JOBS)

fuzz: build-fuzz
	cd build/fuzz && ctest -j $(JOBS) --output-on-failure

# Benchmarks measure what ships: the configuration `make run` builds (RelWithDebInfo), without sanitizers.
bench: setup
	cmake -S . -B build/bench $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build/bench -j $(JOBS)
	for b in build/bench/bench/*_bench; do $$b; done

clean:
	rm -rf build
