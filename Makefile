# SPDX-License-Identifier: MIT
# Thin wrapper around CMake: `make`, `make run`, `make test`. `make run`,
# `make install` and `make package` build only the program; `make` and
# `make test` build the tests too.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure program run test install package clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

program: configure
	cmake --build $(BUILD) -j $(JOBS) --target kestravo

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# Runs the program on a fresh scratch copy of the demo host, so the checkout never changes.
run: program
	rm -rf $(BUILD)/demo-run
	cp -r demo $(BUILD)/demo-run
	cd $(BUILD)/demo-run && ../kestravo

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The installed program is stripped; the one in $(BUILD) keeps its debug
# information for the tests and the debugger.
install: program
	cmake --install $(BUILD) --strip $(if $(PREFIX),--prefix $(PREFIX))

package: program
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
