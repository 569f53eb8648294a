#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing:
# "scripts/deps.sh" (or "run") what building and running it takes, and
# "scripts/deps.sh test" that and what its tests and benchmarks take.
#
# Running: the compiler and CMake, Qt 6 with its Russian translations and the
# DejaVu fonts for the windows, the GStreamer plug-ins that play the reminder
# sound, espeak-ng that speaks where Qt has no voice, libical that reads and
# writes calendars, libcurl and libxml2 that carry the calendar
# synchronisation, libsecret that keeps its password in the Secret Service,
# libofx that reads OFX bank statements, SimpleIni for the settings files,
# libxcb that tells whether the X desktop draws transparent windows.
#
# Testing: GoogleTest and Google Benchmark, clang for the fuzz targets and
# clang-format for the format check, ledger and hledger that check the
# exported books, dbus-daemon that gives the notification tests a session bus
# of their own, a GNOME keyring for the Secret Service tests, Radicale,
# Xandikos and DAViCal (with PostgreSQL and Apache of their own) as calendar
# servers, vdirsyncer and khal as the second device, and Xvfb with the
# accessibility bus and pyatspi that look at the windows as a screen reader does.
set -euo pipefail
packages=(g++ cmake make pkg-config binutils libsimpleini-dev
  qt6-base-dev qt6-multimedia-dev qt6-speech-dev qt6-declarative-dev qt6-charts-dev
  qt6-translations-l10n fonts-dejavu-core desktop-file-utils libical-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good espeak-ng
  libcurl4-openssl-dev libxml2-dev libsecret-1-dev libofx-dev libxcb1-dev)
if [ "${1:-run}" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang clang-format ledger hledger
    dbus-daemon dbus-session-bus-common gnome-keyring radicale xandikos vdirsyncer khal
    davical postgresql apache2 libapache2-mod-php php-pgsql
    xvfb at-spi2-core python3-pyatspi gir1.2-atspi-2.0)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
