# make run: install what is missing, build, start the program.
# make test: install what is missing, build (also with sanitizers), run ctest.
# make desktops: one scenario on every desktop that starts here (installs them
# first, which make test never does), written into docs/desktops.md.
# make deb: the Debian package, in its own build folder without the tests.
# make deb-check: that package installed with apt on a clean Debian root and
# its launcher compared with the tests' (docs/clean-system.md).
# make screenshots: the README's pictures, from the real program (docs/screenshots).
# make fuzz: each libFuzzer target for FUZZ_RUNS runs (clang build of its own).
# make soak: the program driven on the test desktop for SOAK_MINUTES.
# make turmoil: the same on two screens while the desktop's parts come and go
# (SEED=N replays a run, DESK=xfce the xfce desk), for SOAK_MINUTES.
# make format: every C++ file formatted as .clang-format says (the test
# style.format fails on any difference).
# make test-debian13: build and run the unit, integration, package, style and
# end-to-end tests in a fresh Debian 13 root made by debootstrap (needs root).
# make desktops-debian13: make desktops in that root, its desks installed
# there; Debian 13's table in docs/desktops.md (ONLY=KIND,... for some desks).
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD  ?= build-deb
FUZZ_RUNS  ?= 1000000
FUZZ_TEST_SECONDS ?= 5
SOAK_MINUTES ?= 30
JOBS       ?= $(shell nproc)

.PHONY: run test build build-asan build-fuzz deps deps-package bench desktops deb deb-check screenshots fuzz soak turmoil clean test-debian13 desktops-debian13 format

deps:
	@scripts/install-deps.sh

deps-package:
	@scripts/install-deps.sh --package

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNIMBET_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target unit_tests integration_tests nimbet-note

# The fuzz targets: the newest clang installed that builds them, in a build of
# their own (the main build is g++).
build-fuzz: deps
	n=$$(scripts/fuzz-clang.sh) || { echo "no clang with libFuzzer installed" >&2; exit 1; }; \
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++-$$n -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBET_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_targets

run: build
	@scripts/run.sh $(BUILD)/nimbet-note

# Every test that needed a second try, named at the end of make test (and when it fails).
RETRIES = $(abspath $(BUILD))/second-tries.txt
retries_noted = scripts/ctest-retries.py $(1) >> $(RETRIES); [ $$rc = 0 ] || { scripts/ctest-retries.py --report $(RETRIES); exit $$rc; }

test: build build-asan build-fuzz
	@rm -f $(RETRIES)
	# A real desktop can stall under load: an end-to-end test gets one more try,
	# and each second try is named at the end.
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --repeat until-pass:2; rc=$$?; cd $(CURDIR); \
	  $(call retries_noted,$(BUILD))
	# Leaks are checked; tests/lsan.supp names the libraries left out, and why.
	# The leak check's desk gets one more try, as the end-to-end tests do.
	cd $(ASAN_BUILD) && export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 && \
	  ctest --output-on-failure -j$(JOBS) -L 'unit|integration'
	cd $(ASAN_BUILD) && export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 && \
	  ctest --output-on-failure -L leak --repeat until-pass:2; rc=$$?; cd $(CURDIR); $(call retries_noted,$(ASAN_BUILD))
	@tests/fuzz/run.sh $(FUZZ_BUILD) seconds $(FUZZ_TEST_SECONDS)
	@scripts/ctest-retries.py --report $(RETRIES)

# RUNS=N: the scenario N times on each desk, and how many runs each step passed.
desktops: build
	@scripts/desktops.sh $(BUILD) $(if $(ONLY),--only $(ONLY)) $(if $(RUNS),--runs $(RUNS))

# Only the program's own dependencies; the package's times are the last commit's.
deb: deps-package
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
	# A compiler cache's base folder would put build paths back into the program.
	CCACHE_BASEDIR= cmake --build $(DEB_BUILD) -j$(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB >/dev/null
	@ls $(DEB_BUILD)/nimbet-note_*.deb

deb-check: deb build
	@scripts/deb-check.sh $(DEB_BUILD) $(BUILD)

screenshots: build
	NIMBET_BUILD=$(abspath $(BUILD)) PYTHONPATH=tests/e2e /usr/bin/python3 tests/e2e/runners/screenshots.py docs/screenshots

bench: build
	@bench/run.sh $(BUILD)

# Each fuzz target for FUZZ_RUNS runs; inputs of new coverage join tests/fuzz/corpus.
fuzz: build-fuzz
	@tests/fuzz/run.sh $(FUZZ_BUILD) runs $(FUZZ_RUNS)

# The program driven on the test desktop for SOAK_MINUTES; figures to stdout.
soak: build
	NIMBET_BUILD=$(abspath $(BUILD)) PYTHONPATH=tests/e2e /usr/bin/python3 tests/soak/soak.py --minutes $(SOAK_MINUTES) --out $(BUILD)/soak.json --shots $(BUILD)

# The soak on the two-screen desk while panel, window manager, compositor,
# screens, tray, Orca and workspaces come and go; the seed prints first.
turmoil: build
	NIMBET_BUILD=$(abspath $(BUILD)) PYTHONPATH=tests/e2e /usr/bin/python3 tests/soak/turmoil.py --minutes $(SOAK_MINUTES) \
	  --out $(BUILD)/turmoil.json --shots $(BUILD) $(if $(SEED),--seed $(SEED)) $(if $(DESK),--kind $(DESK))

format: deps
	@scripts/format.sh

test-debian13:
	JOBS=$(JOBS) scripts/test-in-debian-root.sh trixie

desktops-debian13:
	JOBS=$(JOBS) scripts/test-in-debian-root.sh --desktops trixie $(if $(ONLY),--only $(ONLY)) $(if $(RUNS),--runs $(RUNS))

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
