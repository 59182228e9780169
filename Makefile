# Thin wrapper around scripts/install-deps.sh, CMake and ctest.
#   make run      install what is missing, build, start the editor
#   make test     install what is missing, build, run every test
#   make bench    build and run the benchmarks
#   make test SANITIZE=address|thread   the same in a sanitizer build (without mimalloc)
#   make test CTEST_ARGS="-L '^(core|search)$'"   only the tests of those labels (see README)
SANITIZE ?=
ifeq ($(SANITIZE),)
BUILD := build
else
BUILD := build/sanitize-$(SANITIZE)
endif
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ARGS ?=
# ctest's arguments reach scripts/run-tests.sh as written: make would otherwise read the "$" of a
# label regex as one of its own variables.
override CTEST_ARGS := $(value CTEST_ARGS)
export CTEST_ARGS

export QT_QPA_PLATFORM ?= offscreen

.PHONY: deps configure build run test bench clean

deps:
	@QUORVEX_BIN_DIR=$(CURDIR)/$(BUILD)/bin bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DQUORVEX_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	unset QT_QPA_PLATFORM; ./$(BUILD)/bin/quorvex $(ARGS)

test: build
	@bash scripts/run-tests.sh $(BUILD) $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target bench_all
	@bash scripts/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD)
