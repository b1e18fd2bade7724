# make run: install what building and running needs, build the program, run the demo.
# make test: install what is missing, build, run every test, then the CI steps.
# make check: build, run the unit tests (in-process, seconds): the daily loop.
# make unit: build, run every test of ctest (unit and slow), no CI step.
# make install [PREFIX=/usr/local] [DESTDIR=...]: build for PREFIX, install there.
# make fuzz [FUZZ_SECONDS=300]: every fuzz target of fuzz/ for that long.
BUILD ?= build
PREFIX ?= /usr/local
# At most 8 jobs: build machines are often shared.
JOBS ?= $(shell n=$$(nproc); echo $$((n < 8 ? n : 8)))
# Tests of the default build at once: most slow tests wait on a show in real
# time, an X server or a child, so twice the cores keeps them busy (on two
# cores the suite took half the time, and no window run was late in its show).
# The sanitizer step keeps to JOBS: its runs are heavier, and more at once made
# its window runs late.
TEST_JOBS ?= $(shell echo $$(($(JOBS) * 2)))

# The steps `make test` runs after the default build and its tests, in order.
# Each is a target of the same name below; adding a step is one line here.
CI_STEPS += format
CI_STEPS += package
CI_STEPS += clang-build
CI_STEPS += clang-tidy
CI_STEPS += asan-ubsan
CI_STEPS += web-test
CI_STEPS += fuzz-briefly
CI_STEPS += memcheck
CI_STEPS += windows-test

# make web: the show as a static web page in build-web/; make web-run serves it.
WEB_BUILD ?= build-wasm
WEB_SITE ?= build-web
WEB_CACHE ?= build-cache
WEB_PORT ?= 8000
# Debian's emscripten runs its JavaScript tools with the system node, which
# finds their modules only in Debian's module directory.
export NODE_PATH ?= /usr/share/nodejs

# make windows: the Windows program as build-windows/quordemo-VERSION-win64.zip,
# cross-built with mingw-w64 (its libraries from Debian's sources into
# build-cache/ once).
WINDOWS_BUILD ?= build-windows

.PHONY: run test check unit build deps bench data clean install web web-run windows fuzz $(CI_STEPS)

deps:
	@bash tools/install-deps.sh test

# Everything: the program, the tests, the benchmarks, the data generators.
build: deps
	@cmake --preset default -B $(BUILD) -DQUOR_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Only what building and running the program needs, and only the program.
run:
	@bash tools/install-deps.sh run
	@cmake --preset default -B $(BUILD) -DQUOR_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target program
	cd $(BUILD) && ./quordemo

check: build
	cd $(BUILD) && ctest -L unit --output-on-failure -j $(JOBS)

unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

install: deps
	@cmake --preset default -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

# Each step announces itself and says how long it took; the first that fails
# ends the run.
test: unit
	@for step in $(CI_STEPS); do \
	  echo "== $$step"; start=$$(date +%s); \
	  $(MAKE) --no-print-directory $$step || { echo "== $$step failed"; exit 1; }; \
	  echo "== $$step: $$(($$(date +%s) - start)) s"; \
	done

# Every C++ file of the tree as .clang-format has it; a dry run that names
# each difference and fails on one.
format:
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror

# The .deb of the default build: lintian, AppStream and the menu entry
# checked, unpacked and played from another directory.
package: build
	@bash tools/check-package.sh $(BUILD)

# The tree with clang, every warning an error. Optimised as the preset is, but
# without debug information: nothing runs this build, it is there for clang's
# warnings and its link, and the debug information was a quarter of its time.
clang-build: deps
	@cmake --preset clang -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null
	@cmake --build build-clang -j $(JOBS)

# The whole suite under the address and undefined-behaviour sanitizers, no
# recovery. Mesa's software driver is preloaded so that its own leaks stay
# nameable for tests/lsan.supp (it unloads before the leak report otherwise);
# the driver is not ours to fix.
SWRAST := $(firstword $(wildcard /usr/lib/*/dri/swrast_dri.so))
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:check_initialization_order=1:strict_init_order=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
asan-ubsan: deps
	@cmake --preset asan-ubsan >/dev/null
	@$(SANITIZE_ENV) cmake --build build-asan -j $(JOBS)
	@cd build-asan && $(SANITIZE_ENV) $(if $(SWRAST),LD_PRELOAD=$(SWRAST)) \
	  ctest --output-on-failure -j $(JOBS)

# The page in a headless chromium, against the native build; skipped, with
# the reason, on a machine without emscripten or chromium.
web-test: build
	@if reason=$$(python3 tests/web/web_test.py --can-run); then \
	  $(MAKE) --no-print-directory web && \
	  python3 tests/web/web_test.py --site $(WEB_SITE) --native $(BUILD); \
	else echo "web tests skipped: $$reason"; fi

web: build
	@prefix=$$(JOBS=$(JOBS) bash tools/build-web-libs.sh $(WEB_CACHE)) && \
	emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DQUOR_WEB_PREFIX="$$prefix" -DQUOR_PACKER="$(CURDIR)/$(BUILD)/toolbin/quorpack" \
  -DQUOR_GEN_ICON="$(CURDIR)/$(BUILD)/toolbin/gen_icon" \
	  -DQUOR_SITE_DIR="$(CURDIR)/$(WEB_SITE)" >/dev/null && \
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-run: web
	@echo "quordemo: http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	@cd $(WEB_SITE) && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

windows: build
	@prefix=$$(JOBS=$(JOBS) bash tools/build-windows-libs.sh $(WEB_CACHE)) && \
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/packaging/windows/mingw-w64.cmake \
	  -DQUOR_WINDOWS_PREFIX="$$prefix" -DQUOR_PACKER="$(CURDIR)/$(BUILD)/toolbin/quorpack" \
	  -DQUOR_GEN_ICON="$(CURDIR)/$(BUILD)/toolbin/gen_icon" >/dev/null && \
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The zip unpacked and played under wine (a prefix of its own in the build
# directory): the golden frame logs byte for byte and rows of bad inputs.
windows-test: windows
	@python3 tests/windows/windows_test.py --build $(WINDOWS_BUILD)

# The fuzz targets (fuzz/), built by the fuzz preset with Debian's libxmp
# source instrumented the same way; findings land in build-fuzz/fuzz-findings/.
FUZZ_SECONDS ?= 300
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@FUZZ_JOBS=$(JOBS) bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# Every fuzz target for 20 s.
fuzz-briefly:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=20

# One whole headless show with music under valgrind's memcheck.
memcheck: build
	@bash tools/memcheck-show.sh $(BUILD)
# clang-tidy with .clang-tidy over every source of the default build's
# compile_commands.json, in parallel; a run that hangs ends after 15 minutes.
TIDY_SOURCES := '^$(CURDIR)/(demo|effects|video|resources|music|platform|host|tools|app|tests|bench|fuzz)/'
clang-tidy: build
	@timeout 900 run-clang-tidy-14 -p $(BUILD) -j $(JOBS) -quiet $(TIDY_SOURCES) \
	  >$(BUILD)/clang-tidy.log 2>&1 || { grep -A3 -E "error:|warning:" $(BUILD)/clang-tidy.log; exit 1; }

bench: build
	$(BUILD)/bench/quordemo_bench

data: build
	cmake --build $(BUILD) --target data

clean:
	rm -rf $(BUILD) build-clang build-asan build-coverage build-fuzz $(WEB_BUILD) $(WEB_SITE) \
	  $(WINDOWS_BUILD)
