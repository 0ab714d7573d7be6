# make run   - install what is missing, build, start Quillery
# make test  - install what is missing, build, run every test
# make bench [B=name] - every benchmark, or the one named (record_file_bench ...)
# SANITIZE=1 - build into build-san with address and undefined-behaviour sanitizers
# make fuzz  - run every libFuzzer target of tests/fuzz for FUZZ_SECONDS each (build-fuzz);
#              findings go to build-fuzz/findings/<target>/, to be kept in tests/fuzz/regressions/<target>/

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
	@for b in $(if $(B),build-bench/bench/$(B),build-bench/bench/*_bench); do \
		d=$$(mktemp -d); echo "== $$b"; $$b $$d; rm -rf $$d; done

# Each kit target is built with the kit's sources and the runtime's pure text and date code; a target that runs longer than FUZZ_TIMEOUT seconds
# on one input (a hang) or needs more than FUZZ_RSS_MB is a finding like a crash.
FUZZ_SECONDS ?= 30
FUZZ_TIMEOUT ?= 10
FUZZ_RSS_MB ?= 2048
FUZZ_CXX ?= clang++
FUZZ_LINKED = library/import/kit/*.cpp runtime/core/str.cpp runtime/core/cp1252.cpp runtime/core/date.cpp \
	library/tables/aisinb.cpp
FUZZ_FLAGS := -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$(CURDIR)
# The targets that drive the import engine (they include tests/fuzz/fuzz_engine.h) link the whole
# library and runtime, built once with the same compiler and sanitizers into build-fuzz/lib.
FUZZ_LIB = build-fuzz/lib
FUZZ_ENGINE_LINKED = -L$(FUZZ_LIB)/library -L$(FUZZ_LIB)/runtime -lqyfil32 -lqyrt \
	-Wl,-rpath,$(CURDIR)/$(FUZZ_LIB)/library:$(CURDIR)/$(FUZZ_LIB)/runtime
fuzz:
	@./scripts/setup.sh fuzz
	@mkdir -p build-fuzz
	@cmake -S . -B $(FUZZ_LIB) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
		"-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
		"-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
	@cmake --build $(FUZZ_LIB) -j $(JOBS) --target qyfil32 qyrt
	@set -e; failed=""; for src in tests/fuzz/*.cpp; do \
		t=$$(basename $$src .cpp); \
		echo "== fuzz $$t ($(FUZZ_SECONDS) s)"; \
		if grep -q 'tests/fuzz/fuzz_engine.h' $$src; then linked="$(FUZZ_ENGINE_LINKED)"; else linked="$(FUZZ_LINKED)"; fi; \
		$(FUZZ_CXX) $(FUZZ_FLAGS) $$src $$linked -o build-fuzz/$$t; \
		mkdir -p build-fuzz/corpus/$$t build-fuzz/findings/$$t; \
		cp -n tests/fuzz/seeds/* build-fuzz/corpus/$$t/ 2>/dev/null || true; \
		if [ -d tests/fuzz/regressions/$$t ]; then cp -n tests/fuzz/regressions/$$t/* build-fuzz/corpus/$$t/ 2>/dev/null || true; fi; \
		build-fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=$(FUZZ_RSS_MB) \
			-max_len=200000 -print_final_stats=1 -artifact_prefix=build-fuzz/findings/$$t/ \
			build-fuzz/corpus/$$t 2>build-fuzz/$$t.log || { tail -40 build-fuzz/$$t.log; failed="$$failed $$t"; }; \
		grep -E "^stat::number_of_executed_units" build-fuzz/$$t.log || true; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: findings in$$failed (build-fuzz/findings/)"; exit 1; fi

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-san build-bench build-fuzz
