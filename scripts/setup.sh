#!/usr/bin/env bash
# Installs every package the build, the player and the tests need, from Debian's archive.
# Safe to run again: packages already installed are skipped, and apt is not touched at all
# when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libmad0-dev libvorbisidec-dev libflac-dev libopusfile-dev libpugixml-dev libasound2-dev
  qt6-base-dev qt6-qpa-plugins qt6-wayland libqt6svg6 fontconfig fonts-dejavu-core fonts-liberation2
  libgtest-dev libgmock-dev
  # the help page opens in the desktop's browser through xdg-open (never needed by the tests)
  xdg-utils
  # fixture and benchmark tools, sanitizer and fuzzer runtimes
  lame vorbis-tools flac opus-tools sox clang libclang-rt-14-dev clang-format-14
  # a real window in the tests: an X server of their own, XTest clicks, window grabs
  xvfb xdotool imagemagick x11-utils
  # GSM 6.10 WAV decoding; ID3v2 fixture writers
  libgsm1-dev id3v2 eyed3 python3-mutagen
  # the desktop: the entry's checker, a session bus of the tests' own and its client
  desktop-file-utils dbus-daemon dbus-bin libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
