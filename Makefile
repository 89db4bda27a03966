# Quarnel: `make run` starts the application, `make test` builds and runs every test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# Debian packages the build, the tests and the application need.
PACKAGES := cmake ninja-build ccache g++ pkg-config \
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev libgl-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsqlite3-dev sqlite3 libjpeg62-turbo-dev libcups2-dev libemf2svg-dev libwmf-dev \
  fonts-liberation fonts-dejavu-core fontconfig \
  imagemagick python3 python3-pil libxml2-utils xvfb xauth \
  cups printer-driver-cups-pdf poppler-utils libreoffice-writer-nogui unrtf

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build test run clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUARNEL_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: deps
	$(MAKE) build
	cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure

# Until the application shell exists, `make run` starts the example program, which shows the
# preview of a customer and order report built on the sample database.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run opens a window, but there is no display (DISPLAY and WAYLAND_DISPLAY are empty)."; \
	  echo "Give it one: run 'xvfb-run -a make run' for a virtual display, set DISPLAY (for example"; \
	  echo "DISPLAY=:0 make run), or log in with 'ssh -X' so that X11 forwarding sets it."; \
	  exit 1; \
	fi
	$(MAKE) deps
	$(MAKE) build
	@if [ -x $(BUILD_DIR)/app/quarnel ]; then \
	  $(BUILD_DIR)/app/quarnel $(ARGS); \
	else \
	  $(BUILD_DIR)/examples/customer_orders $(ARGS); \
	fi

clean:
	rm -rf $(BUILD_DIR)
