# Front door: configures and builds through CMake by itself.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build demo test install package test-package test-sanitize test-tsan \
	test-valgrind fuzz clean

PREFIX ?= /usr/local
PACKAGE_BUILD ?= build-package
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?=
FUZZ_TARGETS = deinflect dict glosix kanjidic kantix lookix spill_diff text

all: build

# The flags a build was configured with, rewritten only when they change:
# `make CMAKE_FLAGS=...` on an existing build configures it again with
# them. (A flag left out afterwards keeps its value in CMake's cache.)
$(BUILD)/cmake-flags: FORCE
	@mkdir -p $(BUILD)
	@echo '$(CMAKE_FLAGS)' | cmp -s - $@ || echo '$(CMAKE_FLAGS)' > $@

$(BUILD)/configured: $(BUILD)/cmake-flags
	tools/install-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	@touch $@

FORCE:

build: $(BUILD)/configured
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	cd $(BUILD)/demo && ../GLOSIX $(CURDIR)/data/sample.edict GLOSIX.DIC
	@echo
	cd $(BUILD)/demo && ../KANTIX $(CURDIR)/data/sample.edict KANTIX.DIC
	@echo
	cd $(BUILD)/demo && ../LOOKIX -d $(CURDIR)/data/sample.edict water cat
	cd $(BUILD)/demo && ../LOOKIX -d $(CURDIR)/data/sample.edict 日本 ねこ
	cd $(BUILD)/demo && ../LOOKIX -d $(CURDIR)/data/sample.edict --contains 本
	cd $(BUILD)/demo && ../LOOKIX check -d $(CURDIR)/data/sample.edict
	@ls -l $(BUILD)/demo

# The tests need more than the build (GoogleTest, chromium): configured
# again once they are there, so that the tests are built.
test:
	tools/install-deps --test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The programs, their manual pages and documents under PREFIX (DESTDIR is
# honoured, as cmake --install honours it).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, built for /usr in a build directory of its own, with
# the programs linked to the system's C library, whose security updates
# then reach them (Debian's policy; lintian calls a static binary an error).
package:
	tools/install-deps --package
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
	  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" -DSTATIC_PROGRAMS=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB
	@ls $(PACKAGE_BUILD)/*.deb

# The package installed and used as a user would, then removed (as root,
# on a machine that may be changed: CI's).
test-package: package
	tools/test-package $(PACKAGE_BUILD)/*.deb

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
# a report makes a program exit with 86, which no test expects.
test-sanitize:
	tools/install-deps --test
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=exitcode=86:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:exitcode=86:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Every test that starts threads (its own, or a program's: the builders'
# parallel scan, the check, the server), labelled "threads" in
# tests/CMakeLists.txt, under ThreadSanitizer; a report makes a program
# exit with 88, which no test expects.
test-tsan:
	tools/install-deps --test
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSAN=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=exitcode=88:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -L threads

# The end-to-end tests with every program run under valgrind's memcheck (the
# fault tests set a file-size limit, under which valgrind itself cannot run).
VALGRIND_BUILD ?= build-valgrind
test-valgrind:
	tools/install-deps --ci
	cmake -S . -B $(VALGRIND_BUILD) -DCMAKE_BUILD_TYPE=Release -DSTATIC_PROGRAMS=OFF $(CMAKE_FLAGS)
	cmake --build $(VALGRIND_BUILD) -j $(JOBS)
	cd $(VALGRIND_BUILD) && TEST_PROGRAM_WRAPPER="valgrind -q --leak-check=full --error-exitcode=87 --suppressions=$(CURDIR)/tests/valgrind.supp" \
	  ctest --output-on-failure -j $(JOBS) -R '^(Glosix|Kantix|Lookix|Parallel)'

# Each libFuzzer target for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=30), or for
# FUZZ_RUNS inputs when that is set (make fuzz FUZZ_RUNS=1000000), from seeds
# made of the test fixtures and the sample dictionary; a finding stops with
# its input saved in $(FUZZ_BUILD)/findings/. Each target's inputs are kept
# as short as what it reads needs: LOOKIX's hold both index tables.
fuzz:
	tools/install-deps --ci
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DFUZZ=ON -DBUILD_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -e; root=$(CURDIR); b=$$root/$(FUZZ_BUILD); mkdir -p $$b/findings $$b/lookix-seeds; \
	rm -rf $$b/seeds && mkdir -p $$b/seeds && cp $$root/fuzz/seeds/dictionaries/* $$b/seeds/ && \
	cp $$root/data/sample.edict $$b/seeds/sample; \
	for d in $$b/seeds/*; do \
	  n=$$(basename $$d); w=$$(mktemp -d); \
	  (cd $$w && $$b/GLOSIX $$d e.dic >/dev/null && $$b/KANTIX $$d j.dic >/dev/null && \
	   $$b/fuzz/lookix_seed $$d e.dic j.dic $$b/lookix-seeds/$$n); rm -rf $$w; \
	done; \
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $$b/corpus/$$t; seeds=$$b/seeds; len=4096; \
	  case $$t in \
	    lookix) seeds=$$b/lookix-seeds; len=120000;; \
	    deinflect) seeds=$$root/fuzz/seeds/words; len=256;; \
	    kanjidic) seeds=$$root/fuzz/seeds/kanjidic;; \
	    dict) seeds=$$root/fuzz/seeds/dict;; \
	    text) seeds=$$root/fuzz/seeds/texts; len=9000;; \
	  esac; \
	  limit=-max_total_time=$(FUZZ_SECONDS); what="$(FUZZ_SECONDS) s"; \
	  [ -n "$(FUZZ_RUNS)" ] && { limit=-runs=$(FUZZ_RUNS); what="$(FUZZ_RUNS) inputs"; }; \
	  echo "fuzz: $$t for $$what"; \
	  $$b/fuzz/$${t}_fuzz $$limit -max_len=$$len -timeout=20 \
	    -artifact_prefix=$$b/findings/$$t- -print_final_stats=1 $$b/corpus/$$t $$seeds 2>$$b/$$t.log \
	    || { tail -n 40 $$b/$$t.log; exit 1; }; \
	  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^Done' $$b/$$t.log; \
	done

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(VALGRIND_BUILD) $(FUZZ_BUILD)
