# The suite's commands: `make test`, `make run`, `make bench`.
PACKAGES := cmake ninja-build g++ libgtest-dev libbenchmark-dev libfftw3-dev clang libclang-rt-14-dev clang-tidy qt6-base-dev libqt6opengl6-dev qt6-svg-dev fonts-dejavu-core fonts-noto-mono xvfb xauth libglu1-mesa-dev libgl1-mesa-dri ghostscript poppler-utils tidy xdotool libxcb1-dev imagemagick \
  texlive-latex-base texlive-latex-recommended texlive-latex-extra texlive-lang-french
# The benchmarks' peers: only `make bench` needs them.
BENCH_PACKAGES := libcctbx-dev libobjcryst-dev gemmi-dev python3-cctbx python3-skimage
JOBS := $(shell nproc 2>/dev/null || echo 4)
TEST_DIR := build/test
REL_DIR := build/release
CHECK_DIR := build/release-check

.PHONY: test run bench deps bench-deps install-packages clean

deps:
	@$(MAKE) --no-print-directory install-packages WANTED="$(PACKAGES)"

bench-deps:
	@$(MAKE) --no-print-directory install-packages WANTED="$(PACKAGES) $(BENCH_PACKAGES)"

install-packages:
	@missing=""; \
	for p in $(WANTED); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "missing packages (install them as root):$$missing"; exit 1; \
	  fi; \
	fi

# The test build links its libraries shared and keeps only line tables: hundreds of
# sanitized test programs each carrying a static copy of the engine fill tens of gigabytes.
# It runs every case but those labelled `long` (whole searches, minutes each under the sanitizers); the optimised
# build, warnings as errors, builds the library, the engine and the programs with the long cases' test programs
# alone, and runs those cases. The ten slowest cases of both runs are listed at the end.
test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_SHARED_LIBS=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) -LE long --output-log ctest.log
	@echo "== optimised build of the library, the engine and the programs, warnings as errors, and the long cases"
	cmake -S . -B $(CHECK_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=ON -DVX_LONG_TESTS_ONLY=ON -DVX_BENCH=OFF -DVX_WERROR=ON
	cmake --build $(CHECK_DIR) -j $(JOBS)
	cd $(CHECK_DIR) && ctest --output-on-failure -j $(JOBS) -L long --output-log ctest.log
	@echo "== the ten slowest cases"
	@sh tests/slowest_cases.sh 10 $(TEST_DIR)/ctest.log $(CHECK_DIR)/ctest.log

$(REL_DIR)/build.ninja: deps
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF

run: $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) -j $(JOBS) --target programs
	@echo "Programs built:"; \
	found=0; while read -r f; do \
	  if [ -f "$$f" ] && [ -x "$$f" ]; then echo "  $$f"; found=1; fi; done < $(REL_DIR)/programs.txt; \
	if [ $$found = 0 ]; then echo "  (none yet: orvalib only)"; fi
	@rm -rf $(REL_DIR)/example && mkdir -p $(REL_DIR)/example && cp examples/* $(REL_DIR)/example/
	@echo "== vardexc nacl_n (in $(REL_DIR)/example)"; \
	cd $(REL_DIR)/example && ../engine/vardexc nacl_n </dev/null; \
	status=$$?; echo "== vardexc ended with exit status $$status"; \
	echo "== files of the run (the control file nacl_n.pcr rewritten with the refined values):"; \
	for f in nacl_n.pcr nacl_n.new nacl_n.out nacl_n.sum nacl_n.prf; do \
	  if [ -f "$$f" ]; then echo "  $(CURDIR)/$(REL_DIR)/example/$$f"; fi; done

bench: bench-deps
	cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF
	cmake --build $(REL_DIR) -j $(JOBS) --target benchmarks
	@for b in $(REL_DIR)/bench/bench_*; do \
	  if [ -x "$$b" ]; then echo "== $$b"; "$$b" || exit 1; fi; done

clean:
	rm -rf build
