# Two commands for a newcomer: `make run` and `make test`. Everything else is CMake.
JOBS   ?= $(shell nproc)
BUILD  ?= build
ASAN   ?= build-asan
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-fast test-asan test-multi test-fresh bench multi clean

all: build

deps:
	@./scripts/ensure-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# A second station build: files shared between processes (sSingleMulti = M).
multi: deps
	@cmake -S . -B build-multi -DZEPH_MULTI_USER=ON -DZEPH_BENCH=OFF >/dev/null
	@cmake --build build-multi -j $(JOBS)

# The multi-user build's own run of the suite: screens and files behave as stations sharing them.
test-multi: multi
	@cd build-multi && ctest --output-on-failure -j $(JOBS)

run: build
	@./scripts/run-demo.sh $(BUILD)

test-fast: build multi
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The sanitizer build runs the record-file tests on the server, not the suites
# above them a second time (ZEPH_PG_SUITES): those run on the server in the
# release and multi-user builds, and would make this slowest run half as long again.
test-asan: deps
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DZEPH_SANITIZE=ON -DZEPH_BENCH=OFF -DZEPH_PG_SUITES=OFF >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS) -LE e2e

test: test-fast test-asan test-multi

# Not part of `make test`: `make test` on a minimal Debian root made with debootstrap,
# as a brand-new machine runs it (needs root).
test-fresh:
	@./scripts/test-fresh.sh test

bench: build
	@./bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN) build-multi build-fresh
