# The two set-up commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

# The tutoring service a build talks to, ending in /api (README); empty keeps the cached setting.
SERVICE_URL ?=

.PHONY: deps configure build run test package benchmarks stand-in clean

deps:
	./scripts/install-dependencies.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(if $(SERVICE_URL),-DKELMORA_TUTORING_SERVICE_URL=$(SERVICE_URL))

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./scripts/run.sh $(BUILD_DIR)/host/kelmora

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# A Debian package of the program in the build folder (README), made with CPack.
package: build
	cmake --build $(BUILD_DIR) --target package

# A local stand-in of the tutoring service, relaying completions to UPSTREAM, an OpenAI-compatible
# chat-completions URL (MODEL names the model asked for, PORT where it listens; README).
stand-in: build
	$(BUILD_DIR)/tools/tutoring_service_stand_in/kelmora-tutoring-stand-in $(if $(UPSTREAM),--upstream=$(UPSTREAM)) $(if $(MODEL),--model=$(MODEL)) $(if $(PORT),--port=$(PORT))

# Benchmarks build apart, optimised, so that they never slow the test build; only the benchmark
# programs are built there, then each is run.
benchmarks: deps
	cmake -S . -B $(BUILD_DIR)-benchmarks -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMORA_BENCHMARKS=ON
	cmake --build $(BUILD_DIR)-benchmarks -j $(JOBS) --target run_benchmarks

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-benchmarks
