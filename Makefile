# make run   - install what is missing, build, start Quillery
# make test  - install what is missing, build, run every test
# SANITIZE=1 - build into build-san with address and undefined-behaviour sanitizers
# make fuzz  - build each tests/fuzz/*.cpp with libFuzzer into build-fuzz, run it FUZZ_SECONDS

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

.PHONY: all setup configure build run test bench fuzz clean format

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

# The fuzz targets link the parsing kit's sources and the runtime's pure text and date code; a
# finding stops the run and is left in build-fuzz/<target>.findings/.
FUZZ_SECONDS ?= 60
FUZZ_LINKED = library/import/kit/*.cpp runtime/core/str.cpp runtime/core/cp1252.cpp runtime/core/date.cpp \
	library/tables/aisinb.cpp
fuzz:
	@./scripts/setup.sh fuzz
	@mkdir -p build-fuzz
	@for f in tests/fuzz/*.cpp; do t=build-fuzz/$$(basename $$f .cpp); \
		echo "== $$t"; mkdir -p $$t.corpus $$t.findings; \
		clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
			-I. $$f $(FUZZ_LINKED) -o $$t || exit 1; \
		$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -max_len=70000 \
			-artifact_prefix=$$t.findings/ $$t.corpus || exit 1; \
	done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-san build-bench build-fuzz
