#!/usr/bin/env bash
# Installs the Debian packages that building, running, packaging and testing need; does nothing
# when all are present. --pictures adds the browser that tools/screenshots.sh --docs pictures a
# built page with.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libgl-dev libglib2.0-dev fonts-ipafont-gothic
  fonts-dejavu-core googletest libgtest-dev libbenchmark-dev perl xdg-utils libc-bin qt6-translations-l10n
  shared-mime-info desktop-file-utils libfile-mimeinfo-perl qt6-svg-dev dpkg-dev file lintian
  appstream strace parallel time libxxhash-dev)
if [ "${1:-}" = "--pictures" ]; then packages+=(chromium); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
