# The two commands of the README: `make test` and `make run`. Both install what is missing first.
# CI runs the suite twice, warnings as errors in both: in the test build (sanitizers) and in an
# optimised build with tests, where inlining and dropped frame pointers differ; the release build
# serves `make run` and `make bench`. A Clang tree (compiled, not run) checks the lock order and
# the guarded data with the thread-safety analysis, warnings as errors.
JOBS    ?= $(shell nproc)
# The end-to-end tests each run a daemon, boardsim and peers with timed exchanges: run half as
# many at once as there are cores, so an overloaded machine does not fail them.
TEST_JOBS ?= $(shell n=$$(nproc); echo $$(( n > 3 ? n / 2 : 2 )))
ASAN    ?= build/asan
RELEASE ?= build/release
OPT     ?= build/optimised
CLANG   ?= build/clang
CMAKE_COMMON = -G Ninja -DPON_STRICT_SOURCES=ON

.PHONY: test run bench format check-format deps build build-opt build-release build-clang check-codes

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(ASAN) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DPON_SANITIZE=ON -DPON_WERROR=ON
	cmake --build $(ASAN) -j $(JOBS)

build-opt: deps
	cmake -S . -B $(OPT) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPON_WERROR=ON
	cmake --build $(OPT) -j $(JOBS)

build-clang: deps
	cmake -S . -B $(CLANG) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DPON_WERROR=ON \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(CLANG) -j $(JOBS)

build-release: deps
	cmake -S . -B $(RELEASE) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DPON_BENCH=ON -DPON_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

test: build build-opt build-clang check-format check-codes
	cd $(ASAN) && ctest -j $(TEST_JOBS) --output-on-failure --no-tests=error
	cd $(OPT) && ctest -j $(TEST_JOBS) --output-on-failure --no-tests=error

run: build-release
	@scripts/run

bench: build-release
	@scripts/bench $(RELEASE)

format:
	@scripts/format

check-format: deps
	@scripts/format --check

# No bare result numbers in product code: codes go by name (rule and allow-list in the script).
check-codes: deps
	@scripts/check-codes
