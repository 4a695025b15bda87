# The two set-up commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test benchmarks clean

deps:
	./scripts/install-dependencies.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./scripts/run.sh $(BUILD_DIR)/host/kelmora

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Benchmarks build apart, optimised, so that they never slow the test build; only the benchmark
# programs are built there, then each is run.
benchmarks: deps
	cmake -S . -B $(BUILD_DIR)-benchmarks -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMORA_BENCHMARKS=ON
	cmake --build $(BUILD_DIR)-benchmarks -j $(JOBS) --target run_benchmarks

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-benchmarks
