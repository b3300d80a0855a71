# Thin front door; CMake does the work. See README.md.
JOBS    ?= $(shell nproc)
RELEASE := build/release
DEBUG   := build/debug
CHECK   := build/check
BENCH   := build/bench
PACKAGE := build/package
PREFIX  ?= /usr/local

.PHONY: play test test-content-full bench deps release debug check fuzz sounds icons install uninstall package clean

play: release
	./$(RELEASE)/vorlo $(ARGS)

# Both test builds compile through ccache when it is installed.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Headless: no display is visible to the suite, so nothing can open a window.
CTEST = env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	ctest --output-on-failure -j $(JOBS) --timeout 600

# The suite twice: sanitized (Debug, ASan and UBSan), then optimized without sanitizers,
# where freed memory is reused at once and timing-sensitive code runs at full speed.
# The shipped levels' checks (each level played, its song measured) are content, not
# memory safety: at speed 1 they run in the optimized build, where they cost a quarter.
# So do the picture tests (names with "Picture": they draw hundreds of full frames to
# write the PNGs people look at); the drawing code they use is also run sanitized by
# the renderer's own tests.
test: debug
	cd $(DEBUG) && $(CTEST) -E '$(CONTENT_FULL)|$(CONTENT_LEVELS)|$(PICTURES)'
	$(MAKE) --no-print-directory check
	cd $(CHECK) && $(CTEST) -E '$(CONTENT_FULL)'

# What the sanitized run above leaves out: every level scene at speed 1 and at 0.5 and
# 1.5, and the picture tests (long).
CONTENT_FULL := ^Speeds/
CONTENT_LEVELS := ^Scenes/
PICTURES := Picture
test-content-full: debug
	cd $(DEBUG) && $(CTEST) -R '$(CONTENT_FULL)|$(CONTENT_LEVELS)|$(PICTURES)'

bench: deps
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVORLO_BENCH=ON -DVORLO_TESTS=OFF >/dev/null
	cmake --build $(BENCH) -j $(JOBS)
	@for b in $(BENCH)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" --benchmark_min_time=0.2 || true; done

deps:
	@./tools/install-deps

release: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DVORLO_TESTS=OFF >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

# Line tables only (-g1): the sanitizers' reports keep their file:line frames, and the
# build skips the full debug information, a sixth of its compile time. A developer who
# wants variables in gdb configures a tree of their own.
debug: deps
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" "-DCMAKE_C_FLAGS_DEBUG=-g1" \
		-DVORLO_SANITIZE=ON -DVORLO_WERROR=ON $(LAUNCHER) >/dev/null
	cmake --build $(DEBUG) -j $(JOBS)

# The optimized test build (-O2, no sanitizers, the tests' runtime checks on). Without
# debug information: it is most of the tree's size and of its compile time, and CI's
# 2-core budget holds both builds.
check: deps
	cmake -S . -B $(CHECK) -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
		"-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DVORLO_TESTS=ON -DVORLO_WERROR=ON $(LAUNCHER) >/dev/null
	cmake --build $(CHECK) -j $(JOBS)

# libFuzzer targets (clang); not part of CI.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DVORLO_FUZZ=ON >/dev/null
	cmake --build build/fuzz -j $(JOBS)

# Re-synthesises the game's short sounds into content/sounds (committed files).
sounds: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(RELEASE) --target sounds -j $(JOBS)

# Installs the Release build under PREFIX (default /usr/local), below DESTDIR when given.
# A direct install refreshes the desktop's file-type and menu caches.
install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
		update-mime-database "$(PREFIX)/share/mime" 2>/dev/null || true; \
		update-desktop-database "$(PREFIX)/share/applications" 2>/dev/null || true; \
		gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" 2>/dev/null || true; \
	fi

# Removes what the last `make install` put down (its list is in the build tree). The list
# holds the paths without DESTDIR: give the same DESTDIR as to make install.
uninstall:
	@[ -f $(RELEASE)/install_manifest.txt ] || { echo "nothing installed from $(RELEASE)"; exit 1; }
	sed 's|^|$(DESTDIR)|' $(RELEASE)/install_manifest.txt | xargs -d '\n' rm -f

# The Debian package, from a Release tree of its own with the prefix /usr:
# build/package/vorlo_VERSION_ARCH.deb (install it with apt install ./build/package/vorlo_*.deb).
package: deps
	cmake -S . -B $(PACKAGE) -DCMAKE_BUILD_TYPE=Release -DVORLO_TESTS=OFF -DVORLO_INSTALLED_ONLY=ON \
		-DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build $(PACKAGE) -j $(JOBS)
	cd $(PACKAGE) && cpack -G DEB
	@ls $(PACKAGE)/*.deb

# Re-renders the icon's PNG sizes from desktop/icons/vorlo.svg (committed files).
icons:
	./tools/render-icons

clean:
	rm -rf build
