# Entry points: `make run` starts the window, `make test` builds and runs every test.
BUILD       ?= build
BUILD_ASAN  ?= build-asan
BUILD_FUZZ  ?= build-fuzz
JOBS        ?= 2

.PHONY: all deps build run test test-main test-sanitize fuzz-build bench package format lint clean

all: build

deps:
	scripts/install-deps

# Warnings are errors under `make test` and in CI (BORDEREAU_WERROR); `make build` keeps them
# warnings so that a newer compiler's new warning does not stop someone from running the program.
WERROR      ?= OFF

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBORDEREAU_WERROR=$(WERROR)
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/src/ui/bordereau

test: WERROR = ON
lint: WERROR = ON
test: test-main test-sanitize fuzz-build

test-main: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The model and its tests under AddressSanitizer and UBSan, in a build folder of their own.
test-sanitize: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DBORDEREAU_MODEL_ONLY=ON -DBORDEREAU_WERROR=$(WERROR) \
		-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
	cmake --build $(BUILD_ASAN) -j$(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j$(JOBS)

# The libFuzzer targets, built with clang; run them with scripts/fuzz.
fuzz-build: deps
	cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBORDEREAU_FUZZ=ON -DBORDEREAU_WERROR=$(WERROR) \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_FUZZ) -j$(JOBS)

# The Debian package, build/bordereau_<version>_<arch>.deb: apt install ./build/bordereau_*.deb
package: build
	cd $(BUILD) && cpack

bench: build
	bench/compare-json.sh $(BUILD)/src/cli/bordereau-cli
	BUILD=$(BUILD) bench/compare-commit.sh
	BUILD=$(BUILD) bench/compare-export.sh
	BUILD=$(BUILD) bench/export/pdf_compare.sh
	BUILD=$(BUILD) bench/export/pdf_against_commit.sh
	BUILD=$(BUILD) bench/export/sections_compare.sh
	BUILD=$(BUILD) bench/export/kinds_compare.sh
	bench/memory/memory_bound.py $(BUILD)/src/cli/bordereau-cli
	bench/import/import_bench.py $(BUILD)/src/cli/bordereau-cli
	bench/fill/fill_bench.py $(BUILD)/src/cli/bordereau-cli $(BUILD)/bench/fill/fill_bench
	bench/offer/offer_bench.py $(BUILD)/src/cli/bordereau-cli
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/ui/ui_bench
	$(BUILD)/bench/library/library_bench
	BUILD=$(BUILD) bench/progress/decompte_pdf.sh
	$(BUILD)/bench/progress/progress_bench

FORMATTED = git ls-files '*.cpp' '*.h' '*.c'

# Formats every C and C++ file of the tree with the project's .clang-format.
format:
	$(FORMATTED) | xargs clang-format -i

# Fails on any formatting difference and on any clang-tidy finding (.clang-tidy) in src/.
lint: build
	$(FORMATTED) | xargs clang-format --dry-run --Werror
	git ls-files 'src/*.cpp' | xargs -P$(JOBS) -n4 clang-tidy -p $(BUILD) --quiet

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
