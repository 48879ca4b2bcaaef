# Front door: configures and builds through CMake by itself.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build demo test clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	cd $(BUILD)/demo && ../GLOSIX ../../data/sample.edict GLOSIX.DIC
	@echo
	cd $(BUILD)/demo && ../KANTIX ../../data/sample.edict KANTIX.DIC
	@echo
	cd $(BUILD)/demo && ../LOOKIX -d ../../data/sample.edict water cat
	cd $(BUILD)/demo && ../LOOKIX -d ../../data/sample.edict 日本 ねこ
	cd $(BUILD)/demo && ../LOOKIX -d ../../data/sample.edict --contains 本
	cd $(BUILD)/demo && ../LOOKIX check -d ../../data/sample.edict
	@ls -l $(BUILD)/demo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
