# Thin wrapper around CMake: `make`, `make run`, `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure run test install package clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# Runs the program on a fresh scratch copy of the demo host, so the checkout never changes.
run: all
	rm -rf $(BUILD)/demo-run
	cp -r demo $(BUILD)/demo-run
	cd $(BUILD)/demo-run && ../kestravo

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: all
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
