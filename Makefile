# The two commands of the README: `make run` and `make test`. Both set up the machine first.
CMAKE_FLAGS := -G Ninja
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: setup run test build build-test build-fuzz fuzz build-bench bench bench-instr build-soak soak build-tsan tsan \
	clean

setup:
	./tools/setup.sh

build: setup
	cmake -S . -B build/release $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZE_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS)

# The sample world (tools/sampleworld) is written into build/ again only when its writer changed. `make run`
# starts the way the game starts: the start-up screens (the language list on a fresh user folder), then
# the titles. Options in ARGS come after these and win (`-level NAME` starts on a level, `-lang N` skips the
# language list, `-data DIR` plays any other data folder).
SAMPLE_WORLD := build/sampleworld
run: build
	@if [ ! -f $(SAMPLE_WORLD)/.written ] || [ build/release/tools/sampleworld/sampleworld -nt $(SAMPLE_WORLD)/.written ]; then \
		rm -rf $(SAMPLE_WORLD) && ./build/release/tools/sampleworld/sampleworld $(SAMPLE_WORLD) && touch $(SAMPLE_WORLD)/.written; \
	fi
	./build/release/tamoquorvex -data $(SAMPLE_WORLD) $(ARGS)

build-test: setup
	cmake -S . -B build/test $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DZE_SANITIZE=ON >/dev/null
	cmake --build build/test -j $(JOBS)

# Every test run is unattended (ZE_UNATTENDED=1): a fatal message goes to the log, never to a box that
# waits for a click. The runs keep their caches (the text font's file found) in the build, not the user's. The test programs run their cases in a shuffled order, so a case that leans on what another left behind
# fails where it is written. The seed is printed; `make test TEST_SEED=N` (or GTEST_SHUFFLE=1
# GTEST_RANDOM_SEED=N on one test program) replays an order.
ifeq ($(TEST_SEED),)
TEST_SEED := $(shell shuf -i 1-99999 -n 1)
endif
test: build-test build-fuzz
	@echo "test order: shuffled with seed $(TEST_SEED) (make test TEST_SEED=$(TEST_SEED) replays it)"
	cd build/test && ZE_UNATTENDED=1 XDG_CACHE_HOME=$(CURDIR)/build/test/cache GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$(TEST_SEED) ctest -j $(JOBS) --output-on-failure --timeout 300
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
# Only the benchmark programs are built. Every benchmark program runs; a program that fails fails the run.
# The soak shares this build: it measures the same configuration, and the libraries compile once for both.
SHIPPED_BUILD := build/bench
build-bench: setup
	cmake -S . -B $(SHIPPED_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(SHIPPED_BUILD) -j $(JOBS) --target benchmarks

bench: build-bench
	status=0; for b in $(SHIPPED_BUILD)/bench/*_bench; do $$b || status=1; done; exit $$status

# Instructions per item of the benchmarks named in bench/instr_targets.txt, counted by callgrind and printed
# beside their targets (tools/bench_instr.sh): the measure that does not depend on a quiet machine. Needs
# valgrind; not part of `make test`.
bench-instr: build-bench
	./tools/bench_instr.sh $(SHIPPED_BUILD) bench/instr_targets.txt

# A long headless run of the story level with player 1 walking back and forth, its resident memory
# sampled at fixed frame counts as it goes, then the arena with a level change every minute of game time
# and last the whole game's loop (titles, hub, chapter, status, hub) 1000 level changes long
# (tools/soak.sh; not part of `make test`). Built in the configuration that ships, in the benchmarks' build
# folder: the program with the sample world's writer and test program only. SOAK_FRAMES is the story run's
# length, 50 million frames by default (about half an hour of wall time), SOAK_ARENA_CHANGES the arena run's
# level changes (600 by default); the samples, the pads script and the logs go to build/soak.
SOAK_FRAMES ?= 50000000
SOAK_ARENA_CHANGES ?= 600
SOAK_BUILD := $(SHIPPED_BUILD)
build-soak: setup
	cmake -S . -B $(SOAK_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(SOAK_BUILD) -j $(JOBS) --target tamoquorvex sampleworld test_sample_world

soak: build-soak
	SOAK_FRAMES=$(SOAK_FRAMES) SOAK_ARENA_CHANGES=$(SOAK_ARENA_CHANGES) SOAK_BUILD=$(SOAK_BUILD) \
		./tools/soak.sh build/soak

# The tests of the threaded modules under ThreadSanitizer, in their own build (not part of `make test`): the
# background worker and the allocator it shares, the platform's thread primitives, the file layer and
# archives, the sound device and its mixer thread, the game's music beside the sound thread, the movie player,
# the render tier's tables shared with a loading thread, a texture filled on a loading thread while the device
# back end reads its lock records, the text font's search on the glyph source's thread, the level-load
# driver's load ahead on the worker, the streaming of cut-scene parts, and the particle and part files a
# level reads on the worker while the frame runs the other level's emitters. Only their test programs are built. A report fails its test at once.
TSAN_PROGRAMS := test_engine_core test_engine_pc test_platform test_engine_render test_game_loop test_frontend_audio \
	test_game_cutscene test_actors_parts test_actors_debris test_editors_parts
TSAN_SUITES := WorkerTest SharedRoutines Threads FilesTest ArchiveTest DataStreamTest ReportTest SoundBankTest \
	SoundTest SoundSdl SoundDeviceTest \
	Video VideoFfmpeg FmvPlay FmvWindow FmvTokens VideoTiles VideoDisplay VideoOnNullDevice RenderThreads \
	LevelDriver ForceRun LoadAhead NullDeviceThreads GlyphFaces \
	MusicTest CutStreamThreads
empty :=
space := $(empty) $(empty)
TSAN_CASES := MemoryTest.ThreadsShareTheAllocatorSafely PartFile.LevelFilesReadOnAWorkerWhileTheFrameRunsEmitters \
	PartFileWrite_.ASaveWhileALevelFileCommitsOnTheWorker
TSAN_FILTER := $(subst $(space),:,$(addsuffix .*,$(strip $(TSAN_SUITES))) $(strip $(TSAN_CASES)))
build-tsan: setup
	cmake -S . -B build/tsan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DZE_TSAN=ON >/dev/null
	cmake --build build/tsan -j $(JOBS) --target $(TSAN_PROGRAMS)

tsan: build-tsan
	cd build/tsan && for p in $(TSAN_PROGRAMS); do \
		ZE_TEST_TMP=$$PWD/test-tmp TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		$$(find tests -name $$p -type f) --gtest_filter='$(TSAN_FILTER)' --gtest_brief=1 || exit 1; done

clean:
	rm -rf build
