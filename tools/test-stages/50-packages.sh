#!/usr/bin/env bash
# The packages: builds the Debian package from a Release build of its own with
# Debian's hardening flags and checks it unpacked and with lintian
# (tests/packaging/check-deb.sh), shows that the check catches a faulty
# package, installs it for real, starts the window as root and purges it
# again, finding no file left behind (tests/packaging/check-install.sh), then
# makes and checks the Windows zip from the 32-bit Windows build of stage
# 40-windows, and shows that its check catches a faulty zip; then makes the
# Windows Installer package from the same build, checks its tables, installs
# it under Wine over an older package, starts it and removes it again
# (tests/packaging/check-msi.sh), and shows that the check catches faulty
# packages and a removal that leaves a file behind.
#
# ZEPHRIX_PACKAGE_BUILD_DIR: the build folder of the package (build/packages).
# ZEPHRIX_WINDOWS_BUILD_DIR: the 32-bit Windows build (build/windows-i686).
# Without a Windows build the zip is not checked; that fails the stage only
# when the Windows stage ran, that is when it exists and is not skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/ensure-packages.sh --groups native window deb package-checks msi xvfb

# fact BUILD NAME: the value of NAME that the configure step of BUILD wrote
# into packaging/package-facts.txt (packaging/CMakeLists.txt); fails when
# there is no such line or it is empty.
fact() {
  local file=$1/packaging/package-facts.txt name value
  if [ -f "$file" ]; then
    while IFS='=' read -r name value; do
      if [ "$name" = "$2" ] && [ -n "$value" ]; then
        printf '%s\n' "$value"
        return 0
      fi
    done <"$file"
  fi
  echo "no $2 in $file: configure $1 first" >&2
  return 1
}

build=${ZEPHRIX_PACKAGE_BUILD_DIR:-build/packages}
# Debian's hardening flags, all of them: _FORTIFY_SOURCE, the stack
# protector, PIE and a read-only relocation table bound at start (-z relro -z now).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DZEPHRIX_BUILD_TESTS=OFF -DZEPHRIX_BUILD_BENCHMARKS=OFF -DZEPHRIX_BUILD_WINDOW=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
# The version users see (major.minor.revision) and the four-part file
# version, which the Windows Installer package carries.
version=$(fact "$build" version)
full_version=$(fact "$build" file_version)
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

  # The Windows Installer package, beside the zip, and one of a lower version
  # made from the same files, to upgrade from.
  echo "--- making the Windows Installer package"
  export WINEPREFIX=${WINEPREFIX:-$PWD/$windows_build/wineprefix} WINEARCH=win32
  rm -f "$windows_build"/didezuv-zephrix-*-win32.msi
  # The Windows stage configured that build before this stage installed wixl
  # and msibuild: configure it again, so that it finds them.
  cmake "$windows_build" >/dev/null
  cmake --build "$windows_build" --target msi
  msi=$windows_build/didezuv-zephrix-${version}-win32.msi
  read -r major minor build_number revision < <(tr . ' ' <<<"$full_version")
  if [ "$revision" -gt 0 ]; then revision=$((revision - 1)); else minor=$((minor - 1)); fi
  older_dir=$(mktemp -d)
  trap 'rm -rf "$older_dir"' EXIT
  older=$older_dir/didezuv-zephrix-$major.$minor.$revision-win32.msi
  manufacturer=$(fact "$windows_build" company_name)
  homepage=$(fact "$windows_build" homepage_url)
  cmake -DWIXL=wixl -DMSIBUILD=msibuild -DVERSION="$major.$minor.$build_number.$revision" -DSTAGE_DIR="$PWD/$windows_build/packaging/msi-stage" \
    -DICON="$PWD/ui/resources/gauge.ico" -DMANUFACTURER="$manufacturer" \
    -DHOMEPAGE="$homepage" -DOUTPUT="$older" -P packaging/windows/make-msi.cmake
  echo "--- checking $msi: its tables, then installed under Wine (upgrading from $(basename "$older")) and removed"
  bash tests/packaging/check-msi.sh "$msi" "$full_version" "$older"
  echo "--- checking that the checks catch faults"
  bash tests/packaging/check-msi-faults.sh "$msi" "$full_version"
  stray=VozivurOzurora.exe.manifest.new
  installed="$WINEPREFIX/drive_c/Program Files/Didezuv Zephrix"
  if report=$(ZEPHRIX_CHECK_MSI_STRAY=$stray bash tests/packaging/check-msi.sh "$msi" "$full_version" 2>&1); then
    echo "MISSED: check-msi.sh passed a removal that leaves $stray"
    rm -rf "$installed"
    exit 1
  fi
  rm -rf "$installed"
  grep -qF "left in drive C after the removal: ./Program Files/Didezuv Zephrix ./Program Files/Didezuv Zephrix/$stray" <<<"$report" ||
    { echo "MISSED: the report lacks the stray file:"; echo "$report"; exit 1; }
  echo "  caught: a stray $stray left in the program's folder"
else
  echo "!!!"
  echo "!!! NO WINDOWS BUILD in $windows_build: the zip and the .msi were neither made nor checked."
  echo "!!!"
  if [ -f "$windows_stage" ] && [[ " ${ZEPHRIX_SKIP_STAGES:-} " != *" 40-windows "* ]]; then
    echo "The Windows stage ran (it exists and is not in ZEPHRIX_SKIP_STAGES), so its build must be there."
    exit 1
  fi
fi
