# The two set-up commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
# CI tests a Release build of every target (.ci/run); BENCHMARKS=ON adds the benchmark programs.
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

# The tutoring service a build talks to, ending in /api (README); empty keeps the cached setting.
SERVICE_URL ?=

.PHONY: deps format-check configure build run test sanitizers soak package benchmarks stand-in clean

deps:
	./scripts/install-dependencies.sh

# Every tracked C++ source in the layout of .clang-format (clang-format -i on a file mends it).
format-check: deps
	./scripts/check-format.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(if $(SERVICE_URL),-DKELMORA_TUTORING_SERVICE_URL=$(SERVICE_URL)) $(if $(BENCHMARKS),-DKELMORA_BENCHMARKS=$(BENCHMARKS))

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program and the library it loads: the first window waits for no test program.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kelmora
	./scripts/run.sh $(BUILD_DIR)/host/kelmora

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Every test program under AddressSanitizer and UndefinedBehaviorSanitizer, and every fuzz target
# for FUZZ_SECONDS on its committed seeds, in a second build folder built with clang (README). Any
# report fails its test, but for the leaks named in the suppression file.
SANITIZER_DIR ?= $(BUILD_DIR)-sanitizers
FUZZ_SECONDS ?= 20
sanitizers: deps
	cmake -S . -B $(SANITIZER_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DKELMORA_SANITIZERS=ON -DKELMORA_FUZZ=ON -DKELMORA_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(SANITIZER_DIR) -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/leak_suppressions.txt:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 KELMORA_COMPARE_REFERENCES=0 ctest --test-dir $(SANITIZER_DIR) --output-on-failure -j $(JOBS)

# The long fault runs, each printing its figures: 5,000 whole turns against a faulty service,
# 300 kills of a writer committing turns, and the real program for SOAK_SECONDS of wall clock with
# a scripted learner (tests/soak/), built in a folder of its own to talk to the stand-in on SOAK_PORT.
SOAK_PORT ?= 18787
SOAK_SECONDS ?= 600
soak: build
	KELMORA_SOAK_TURNS=5000 $(BUILD_DIR)/tests/test_app_conversation_session --gtest_filter='WholeTurnSoakTest.*'
	KELMORA_KILL_LOOP_KILLS=300 $(BUILD_DIR)/tests/test_app_core_state --gtest_filter='StateStoreKillLoopTest.*'
	cmake -S . -B $(BUILD_DIR)-soak -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DKELMORA_TUTORING_SERVICE_URL=http://127.0.0.1:$(SOAK_PORT)/api
	cmake --build $(BUILD_DIR)-soak -j $(JOBS) --target kelmora kelmora-tutoring-stand-in \
	  kelmora-fault-injecting-upstream kelmora-returning-learner-data-file
	tests/soak/run_real_program_soak.sh $(BUILD_DIR)-soak $(SOAK_PORT) $(SOAK_SECONDS)

# A Debian package of the program in the build folder (README), made with CPack.
package: build
	cmake --build $(BUILD_DIR) --target package

# A local stand-in of the tutoring service, relaying completions to UPSTREAM, an OpenAI-compatible
# chat-completions URL (MODEL names the model asked for, PORT where it listens, LIMIT_MINUTES a
# daily limit of model use per device; README). Only the stand-in is built.
stand-in: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kelmora-tutoring-stand-in
	$(BUILD_DIR)/tools/tutoring_service_stand_in/kelmora-tutoring-stand-in $(if $(UPSTREAM),--upstream=$(UPSTREAM)) $(if $(MODEL),--model=$(MODEL)) $(if $(PORT),--port=$(PORT)) $(if $(LIMIT_MINUTES),--limit-minutes=$(LIMIT_MINUTES))

# Benchmarks build apart, optimised, so that they never slow the test build; only the benchmark
# programs are built there, then each is run.
benchmarks: deps
	cmake -S . -B $(BUILD_DIR)-benchmarks -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMORA_BENCHMARKS=ON
	cmake --build $(BUILD_DIR)-benchmarks -j $(JOBS) --target run_benchmarks

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-benchmarks $(BUILD_DIR)-soak $(SANITIZER_DIR)
