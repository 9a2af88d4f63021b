#!/usr/bin/env bash
# The packages: builds the Debian package from a Release build of its own with
# Debian's hardening flags and checks it unpacked and with lintian
# (tests/packaging/check-deb.sh), shows that the check catches a faulty
# package, installs it for real, starts the window as root and purges it
# again, finding no file left behind (tests/packaging/check-install.sh), then
# makes and checks the Windows zip from the 32-bit Windows build of stage
# 40-windows, and shows that its check catches a faulty zip.
#
# ZEPHRIX_PACKAGE_BUILD_DIR: the build folder of the package (build/packages).
# ZEPHRIX_WINDOWS_BUILD_DIR: the 32-bit Windows build (build/windows-i686).
# Without a Windows build the zip is not checked; that fails the stage only
# when the Windows stage ran, that is when it exists and is not skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/ensure-packages.sh cmake ninja-build nlohmann-json3-dev libdtl-dev libacl1-dev g++ pkg-config qt6-base-dev libgl-dev fonts-liberation2 \
  dpkg-dev file binutils gzip zip unzip desktop-file-utils appstream man-db groff-base lintian xvfb xauth

# The version users see: major.minor.revision of the project's version.
version=$(sed -n 's/^project([^)]*VERSION \([0-9]*\)\.\([0-9]*\)\.[0-9]*\.\([0-9]*\).*/\1.\2.\3/p' CMakeLists.txt)
[ -n "$version" ] || { echo "cannot read the project's version from CMakeLists.txt"; exit 1; }

build=${ZEPHRIX_PACKAGE_BUILD_DIR:-build/packages}
# Debian's hardening flags, all of them: _FORTIFY_SOURCE, the stack
# protector, PIE and a read-only relocation table bound at start (-z relro -z now).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZEPHRIX_BUILD_TESTS=OFF -DZEPHRIX_BUILD_BENCHMARKS=OFF -DZEPHRIX_BUILD_WINDOW=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
deb=$build/didezuv-zephrix_${version}_$(dpkg --print-architecture).deb
echo "--- checking $deb"
bash tests/packaging/check-deb.sh "$deb" "$version" docs/screenshots
echo "--- checking that the checks catch faults"
bash tests/packaging/check-deb-faults.sh "$deb" "$version" docs/screenshots

# Installed for real: the window started once as root, then purged; nothing
# may stay behind.
echo "--- installing $deb, starting the window as root, purging it"
bash tests/packaging/check-install.sh "$deb"
echo "--- checking that the install check catches a stray file"
stray=/usr/bin/VozivurOzurora.exe.manifest
if report=$(bash tests/packaging/check-install.sh "$deb" sh -c "/usr/bin/VozivurOzurora && : >$stray" 2>&1); then
  echo "MISSED: check-install.sh passed a window that leaves $stray"
  rm -f "$stray" 2>/dev/null || sudo rm -f "$stray"
  exit 1
fi
rm -f "$stray" 2>/dev/null || sudo rm -f "$stray"
grep -qF "left after the purge, owned by no package: $stray" <<<"$report" ||
  { echo "MISSED: the report lacks the stray file:"; echo "$report"; exit 1; }
echo "  caught: a stray $stray"

# The Windows zip.
windows_build=${ZEPHRIX_WINDOWS_BUILD_DIR:-build/windows-i686}
windows_stage=tools/test-stages/40-windows.sh
if [ -f "$windows_build/CPackConfig.cmake" ]; then
  rm -f "$windows_build"/didezuv-zephrix-*-win32.zip
  (cd "$windows_build" && cpack -G ZIP)
  zip=$windows_build/didezuv-zephrix-${version}-win32.zip
  echo "--- checking $zip"
  # Wine as the Windows stage set it up: its prefix, no installer prompts.
  if [ -d "$windows_build/wineprefix" ]; then
    export WINEPREFIX="$PWD/$windows_build/wineprefix" WINEARCH=win32
  fi
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  bash tests/packaging/check-zip.sh "$zip" "$version"
  echo "--- checking that the checks catch faults"
  bash tests/packaging/check-zip-faults.sh "$zip" "$version"
else
  echo "!!!"
  echo "!!! NO WINDOWS BUILD in $windows_build: the zip was neither made nor checked."
  echo "!!!"
  if [ -f "$windows_stage" ] && [[ " ${ZEPHRIX_SKIP_STAGES:-} " != *" 40-windows "* ]]; then
    echo "The Windows stage ran (it exists and is not in ZEPHRIX_SKIP_STAGES), so its build must be there."
    exit 1
  fi
fi
