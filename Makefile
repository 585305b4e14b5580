# The two commands of the README.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DKORVA_BUILD_BENCH=ON

.PHONY: setup configure build test fuzz run run-dremola2 bench clean

setup:
	@bash tools/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The fuzz smoke run comes first so that CTest's summary closes the output.
test: build fuzz
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

fuzz: setup
	@bash tools/fuzz

bench: setup
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVA_BUILD_BENCH=ON -DKORVA_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

# The planner on the example school. It works on a copy in the build folder, so that saving and
# autosave never change the file in examples/.
EXAMPLE ?= examples/Lindenpark.BAL
RUN_PLAN = $(BUILD)/beispiel/$(notdir $(EXAMPLE))

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target korva2
	@mkdir -p $(BUILD)/beispiel && cp $(EXAMPLE) $(RUN_PLAN)
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "run: no display (DISPLAY and WAYLAND_DISPLAY are empty)."; \
	  echo "Start it in a virtual display instead:"; \
	  echo "  xvfb-run -a $(BUILD)/apps/korva2/korva2 $(CURDIR)/$(RUN_PLAN)"; \
	  echo "or write a picture of the started program:"; \
	  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $(BUILD)/apps/korva2/korva2 --screenshot korva2.png $(CURDIR)/$(RUN_PLAN)"; \
	  exit 1; \
	fi
	@$(BUILD)/apps/korva2/korva2 $(CURDIR)/$(RUN_PLAN)

# The substitution planner on the example substitution data. The settings, the data folder and
# the example school's plan are copied into the build folder first, so that the program's
# writes never change examples/.
DREMOLA_RUN = $(BUILD)/beispiel-vertretung

run-dremola2: configure
	@cmake --build $(BUILD) -j $(JOBS) --target dremola2
	@rm -rf $(DREMOLA_RUN) && mkdir -p $(DREMOLA_RUN)
	@cp -r examples/vertretung/. $(DREMOLA_RUN)/ && cp examples/Lindenpark.BAL $(DREMOLA_RUN)/
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "run-dremola2: no display (DISPLAY and WAYLAND_DISPLAY are empty)."; \
	  echo "Start it in a virtual display instead:"; \
	  echo "  xvfb-run -a $(BUILD)/apps/dremola2/dremola2 --programmordner $(CURDIR)/$(DREMOLA_RUN)"; \
	  echo "or write a picture of the started program:"; \
	  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $(BUILD)/apps/dremola2/dremola2 --programmordner $(CURDIR)/$(DREMOLA_RUN) --screenshot dremola2.png"; \
	  exit 1; \
	fi
	@$(BUILD)/apps/dremola2/dremola2 --programmordner $(CURDIR)/$(DREMOLA_RUN)

clean:
	rm -rf $(BUILD) build-bench
