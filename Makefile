# Entry points: `make run` starts the window, `make test` builds and runs every test.
BUILD       ?= build
BUILD_ASAN  ?= build-asan
BUILD_FUZZ  ?= build-fuzz
JOBS        ?= 2

.PHONY: all deps build run test test-main test-sanitize fuzz-build bench package clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/src/ui/bordereau

test: test-main test-sanitize fuzz-build

test-main: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The model and its tests under AddressSanitizer and UBSan, in a build folder of their own.
test-sanitize: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DBORDEREAU_MODEL_ONLY=ON \
		-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
	cmake --build $(BUILD_ASAN) -j$(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j$(JOBS)

# The libFuzzer targets, built with clang; run them with scripts/fuzz.
fuzz-build: deps
	cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBORDEREAU_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_FUZZ) -j$(JOBS)

# The Debian package, build/bordereau_<version>_<arch>.deb: apt install ./build/bordereau_*.deb
package: build
	cd $(BUILD) && cpack

bench: build
	bench/compare-json.sh $(BUILD)/src/cli/bordereau-cli
	BUILD=$(BUILD) bench/compare-export.sh
	bench/memory/memory_bound.py $(BUILD)/src/cli/bordereau-cli
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/ui/ui_bench

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
