# The two commands of the README: `make run` and `make test`. Both set up the machine first.
CMAKE_FLAGS := -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: setup run test build build-test bench clean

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

test: build-test
	cd build/test && ctest -j $(JOBS) --output-on-failure --timeout 300

# Benchmarks are measured in an optimised build without sanitizers.
bench: setup
	cmake -S . -B build/bench $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build/bench -j $(JOBS)
	for b in build/bench/bench/*_bench; do $$b; done

clean:
	rm -rf build
