# make run   - install what is missing, build, start Quillery
# make test  - install what is missing, build, run every test
# SANITIZE=1 - build into build-san with address and undefined-behaviour sanitizers

BUILD_TYPE ?= RelWithDebInfo
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-san
SAN_FLAG := -DQY_SANITIZE=ON
else
BUILD_DIR ?= build
SAN_FLAG := -DQY_SANITIZE=OFF
endif
WERROR := $(if $(filter true,$(CI)),ON,OFF)
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test bench clean format

all: build

setup:
	@./scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(SAN_FLAG) -DQY_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/program/quillery32

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --output-on-failure -j $(JOBS)

# Benchmarks print their figures; each takes a scratch directory.
bench: setup
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQY_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/*_bench; do d=$$(mktemp -d); echo "== $$b"; $$b $$d; rm -rf $$d; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-san build-bench
