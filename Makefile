# make          build everything into build/ (the tests too when GoogleTest
#               and libvterm are there)
# make run      build the programs, then run herdan in build/run, beside the
#               demo main-menu module; needs only a C++ compiler, make and CMake
# make test     install what the tests need (Debian packages), build, run every
#               test, then the same tests under AddressSanitizer and UBSan
# make fuzz     build the fuzz targets with clang and run each for a while
# make bench    build and run the benchmarks
# make stress   the terminal tests many times at once on both test builds,
#               every core kept busy besides; reports each test that ever
#               failed (STRESS_ROUNDS, STRESS_COPIES, STRESS_TESTS: see
#               tests/stress); run after make test, not in CI: it is slow
# make install  a release build in build-release, installed stripped
#               (PREFIX=/usr/local)
# make package  the same release build, then the Debian packages herdan and
#               herdan-dev in build-release/

BUILD   ?= build
SAN     ?= build-san
FUZZB   ?= build-fuzz
BENCHB  ?= build-bench
RELEASE ?= build-release
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 20
WERROR  := $(if $(CI),ON,OFF)
CMAKE_FLAGS ?=
# Empty: the build folder's own choice (tests on when their packages are
# there); `make test` asks for them, so a missing package is an error.
TEST_FLAGS :=

# Debian packages the build, the tests, the fuzzing and the benchmarks need
# (locales: the tests make an IBM437 and a Latin-1 locale with localedef;
# dpkg-dev and file: CPack makes the packages with them; lintian checks them).
PACKAGES := cmake g++ make pkg-config googletest libgtest-dev libgmock-dev libvterm-dev \
            locales clang libclang-rt-dev dpkg-dev file lintian

.PHONY: all configure build run test deps fuzz bench stress release install package clean

all: build

configure:
	cmake -S . -B $(BUILD) -DHERD_WERROR=$(WERROR) $(TEST_FLAGS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target herdan herdnote herd-demo-modules
	@cd $(BUILD)/run && ./herdan

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

# Each run ends with the reason of every test it skipped, which ctest's
# summary does not give, whether the run passed or not.
SKIP_REASONS = cmake -DLOG=Testing/Temporary/LastTest.log -P $(CURDIR)/tests/SkipReasons.cmake

test: TEST_FLAGS := -DHERD_TESTS=ON
test: deps build
	cd $(BUILD) && { ctest --output-on-failure -j $(JOBS) --timeout 600; status=$$?; $(SKIP_REASONS); exit $$status; }
	CC=clang CXX=clang++ cmake -S . -B $(SAN) -DHERD_WERROR=$(WERROR) -DHERD_SANITIZE=address,undefined \
	  -DHERD_TESTS=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(SAN) -j $(JOBS)
	cd $(SAN) && { ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900; status=$$?; $(SKIP_REASONS); exit $$status; }

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZB) -DHERD_FUZZ=ON -DHERD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZB) -j $(JOBS)
	@# Each target runs with the libFuzzer flags in fuzz/<target>.options (its
	@# longest input, sized to hold its valid ones), reads the committed seeds
	@# in fuzz/corpus/<target>/, and writes what it finds, crashes included,
	@# into $(FUZZB) only.
	@for f in $(FUZZB)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  name=$$(basename $$f); \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  mkdir -p $(FUZZB)/corpus/$$name $(FUZZB)/artifacts; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$(cat fuzz/$$name.options) \
	    -artifact_prefix=$(FUZZB)/artifacts/$$name- $(FUZZB)/corpus/$$name fuzz/corpus/$$name || exit 1; \
	done

# The table drives the programs with the harness the terminal tests use
# (harness/); only what the table needs is built.
bench: deps
	cmake -S . -B $(BENCHB) -DHERD_BENCH=ON -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BENCHB) -j $(JOBS) --target herd_bench_table
	$(BENCHB)/bench/herd_bench_table

stress:
	tests/stress $(BUILD) $(SAN)

release:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DHERD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE) -j $(JOBS)

install: release
	cmake --install $(RELEASE) --strip --prefix $(PREFIX)

package: deps release
	cd $(RELEASE) && cpack

clean:
	rm -rf $(BUILD) $(SAN) $(FUZZB) $(BENCHB) $(RELEASE)
