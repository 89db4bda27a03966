# Quarnel: `make run` starts the application, `make test` builds and runs every test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Paths relative to the tree in the compiler cache's keys: a fresh clone reuses what another
# clone of the tree compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

# Debian packages the build, the tests and the application need. Real package names only: a
# virtual name never shows as installed, so every `make deps` would run apt-get again.
PACKAGES := cmake ninja-build ccache g++ pkg-config lld \
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n libgl-dev libxcb1-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsqlite3-dev sqlite3 libjpeg62-turbo-dev libcups2-dev libemf2svg-dev libwmf-dev \
  fonts-liberation fonts-dejavu-core fontconfig \
  imagemagick python3 python3-pil gifsicle libxml2-utils xvfb xauth xdotool \
  cups printer-driver-cups-pdf poppler-utils libtiff-dev libtiff-tools \
  libreoffice-writer-nogui unrtf postgresql-15 libpq-dev libssl-dev fonts-wine zbar-tools \
  libgsf-1-dev libgsf-bin libreoffice-calc-nogui libxlsxwriter-dev zlib1g-dev libisal-dev xdg-utils \
  python3-openpyxl \
  libsecret-1-dev libsecret-tools gnome-keyring dbus-daemon dbus-bin desktop-file-utils \
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils \
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql locales

# The locales the program and its tests run under: the users' Russian one (decimal comma) first.
LOCALES := ru_RU en_US

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build test run clean

all: build

# Silent when everything is installed; names what the archive lacks before installing anything.
# One dpkg-query for the whole list: one per package cost every `make test` 2.6 s.
deps:
	@missing=$$( { dpkg-query -W -f='$${Status}|$${Package}\n' $(PACKAGES) 2>/dev/null | \
	    sed -n 's/^install ok installed|/+/p'; printf '%s\n' $(PACKAGES); } | \
	  awk '/^\+/ { have[substr($$0, 2)] = 1; next } !have[$$0]'); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update || exit 1; \
	  absent=$$(for p in $$missing; do apt-cache policy $$p 2>/dev/null | grep -q 'Candidate: [^(]' || echo $$p; done); \
	  if [ -n "$$absent" ]; then \
	    echo "make deps: no installable package of this name in the archive:" $$absent >&2; \
	    exit 1; \
	  fi; \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi
	@absent=$$(for l in $(LOCALES); do locale -a 2>/dev/null | grep -qx "$$l.utf8" || echo $$l; done); \
	if [ -n "$$absent" ]; then \
	  echo "Generating the locales:" $$absent; \
	  for l in $$absent; do \
	    grep -qx "$$l.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null || \
	      echo "$$l.UTF-8 UTF-8" | $(SUDO) tee -a /etc/locale.gen >/dev/null || exit 1; \
	  done; \
	  $(SUDO) locale-gen --keep-existing || exit 1; \
	fi

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUARNEL_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A sanitizer build detects leaks; what the Qt libraries keep is suppressed as in CI.
test: deps
	$(MAKE) build
	cd $(BUILD_DIR) && LSAN_OPTIONS="$${LSAN_OPTIONS:-suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0}" \
	  ctest -j $(JOBS) --output-on-failure

# `make run` starts the application from its own folder of the build (bin/: the program, the
# sample reports, the help and the Oracle home), which it lists first, after the sample database
# and its alias are made when missing. The packages come
# first, so that the advice for a machine without a display (xvfb-run) works as given.
run: deps
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run opens a window, but there is no display (DISPLAY and WAYLAND_DISPLAY are empty)."; \
	  echo "Give it one: run 'xvfb-run -a make run' for a virtual display, set DISPLAY (for example"; \
	  echo "DISPLAY=:0 make run), or log in with 'ssh -X' so that X11 forwarding sets it."; \
	  exit 1; \
	fi
	$(MAKE) build
	$(BUILD_DIR)/examples/sample_reports --prepare
	@export ORACLE_HOME="$${ORACLE_HOME:-$(abspath $(BUILD_DIR))/bin/oracle_home}"; \
	export NLS_LANG="$${NLS_LANG:-AMERICAN_AMERICA.AL32UTF8}"; \
	$(BUILD_DIR)/bin/quarnel $(ARGS)

clean:
	rm -rf $(BUILD_DIR)
