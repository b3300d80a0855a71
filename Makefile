# Thin front door; CMake does the work. See README.md.
JOBS    ?= $(shell nproc)
RELEASE := build/release
DEBUG   := build/debug
BENCH   := build/bench

.PHONY: play test bench deps release debug fuzz sounds clean

play: release
	./$(RELEASE)/vorlo $(ARGS)

# Headless: no display is visible to the suite, so nothing can open a window.
test: debug
	cd $(DEBUG) && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVORLO_BENCH=ON -DVORLO_TESTS=OFF >/dev/null
	cmake --build $(BENCH) -j $(JOBS)
	@for b in $(BENCH)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" --benchmark_min_time=0.2 || true; done

deps:
	@./tools/install-deps

release: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DVORLO_TESTS=OFF >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

debug: deps
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug -DVORLO_SANITIZE=ON -DVORLO_WERROR=ON >/dev/null
	cmake --build $(DEBUG) -j $(JOBS)

# libFuzzer targets (clang); not part of CI.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DVORLO_FUZZ=ON >/dev/null
	cmake --build build/fuzz -j $(JOBS)

# Re-synthesises the game's short sounds into content/sounds (committed files).
sounds: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(RELEASE) --target sounds -j $(JOBS)

clean:
	rm -rf build
