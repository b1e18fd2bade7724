# make run: install what is missing, build, run the demo.
# make test: install what is missing, build, run every test.
# make install [PREFIX=/usr/local] [DESTDIR=...]: build for PREFIX, install there.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test build deps bench data clean install

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD) && ./quordemo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

bench: build
	$(BUILD)/bench/quordemo_bench

data: build
	cmake --build $(BUILD) --target data

clean:
	rm -rf $(BUILD)
