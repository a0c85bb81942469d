#!/usr/bin/env bash
# Installs what is missing, builds, and then either starts the program on the built
# installation folder ("run") or runs every test ("test"): first in build/, then once more
# built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/. Each build also
# replays the fuzz corpora. "sanitize" runs only the second half. "package" builds and makes
# the Debian package build/package/quillon_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-test}"
case "$mode" in
    run|test|build|sanitize|package) ;;
    *) echo "Aufruf: scripts/setup.sh run|test|build|sanitize|package" >&2; exit 2 ;;
esac

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libgl-dev
          libsqlite3-dev sqlite3 pxlib-dev libshp-dev libxlsxwriter-dev libzip-dev libxxhash-dev zlib1g-dev fonts-dejavu-core
          util-linux)
# The printing test converts merged letters to PDF and reads them back (about 100 MB, well
# under a minute to fetch and install).
if [ "$mode" = test ] || [ "$mode" = sanitize ]; then
    packages+=(libreoffice-writer-nogui poppler-utils)
fi
# dpkg-shlibdeps works out the Debian package's dependencies.
packages+=(dpkg-dev)
source scripts/install-missing.sh
install_missing "${packages[@]}"

if [ "$mode" != sanitize ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j2
fi

case "$mode" in
    run) exec build/Quillon/quillon ;;
    test) ctest --test-dir build --output-on-failure -j2 ;;
    package) (cd build && cpack -G DEB) ;;
esac

if [ "$mode" = test ] || [ "$mode" = sanitize ]; then
    # Optimised, so the sanitized tests stay quick; a report of either sanitizer fails the test.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=ON
    cmake --build build-asan -j2
    ctest --test-dir build-asan --output-on-failure -j2
fi
