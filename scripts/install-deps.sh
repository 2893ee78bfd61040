#!/usr/bin/env bash
# Installs the Debian packages that building and testing zavlin needs.
# Only missing packages are installed; works as root and through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libarchive-dev libfmt-dev
  # the test fixture server, and gzip bodies for its scripted answers
  libcpp-httplib-dev zlib1g-dev
  # used by the end-to-end tests of shell setup
  zsh fish
  # the desktop app: window, web view, tray icon, compressed page
  libwebkit2gtk-4.1-dev libgtk-3-dev libayatana-appindicator3-dev libbrotli-dev
  # and xdg-open, which shows a folder when no file manager answers on the session bus
  xdg-utils
  # its tests in the real window: a virtual display, a session bus, the WebDriver service
  xvfb xauth dbus-x11 webkit2gtk-driver
  # the check of the menu entry that scripts/install-app.sh writes
  desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
