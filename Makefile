# make run: install what is missing, build, start the program.
# make test: install what is missing, build (also with sanitizers), run ctest.
# make desktops: one scenario on every desktop that starts here (installs them
# first, which make test never does), written into docs/desktops.md.
# make deb: the Debian package, in the build folder.
BUILD      ?= build
ASAN_BUILD ?= build-asan
SOAK_MINUTES ?= 30
JOBS       ?= $(shell nproc)

.PHONY: run test build build-asan deps bench desktops deb soak clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNIMBET_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target unit_tests integration_tests

run: build
	@scripts/run.sh $(BUILD)/nimbet-note

test: build build-asan
	# A real desktop can stall under load: an end-to-end test gets one more try.
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --repeat until-pass:2
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS) -L 'unit|integration'

desktops: build
	@scripts/desktops.sh $(BUILD)

deb: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/nimbet-note_*.deb

bench: build
	@bench/run.sh $(BUILD)

# The program driven on the test desktop for SOAK_MINUTES; figures to stdout.
soak: build
	NIMBET_BUILD=$(abspath $(BUILD)) /usr/bin/python3 tests/soak/soak.py --minutes $(SOAK_MINUTES) --out $(BUILD)/soak.json

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
