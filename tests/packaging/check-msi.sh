#!/usr/bin/env bash
# Checks the Windows Installer package of Didezuv Zephrix.
#
#   check-msi.sh didezuv-zephrix-DISPLAY-win32.msi VERSION [OLDER.msi]
#
# VERSION is the four-part version (1.1.0.2). First the package's tables
# (msiinfo): its properties, the upgrade rules, the shortcut, the registry
# values, the files and their bytes (msiextract), among them the visual-style
# manifest, byte for byte. Then, with Wine (unless ZEPHRIX_CHECK_MSI_WINE is
# 0), on the Wine prefix of WINEPREFIX: a silent install, zephrix.exe
# --version and the window started from the installed folder (on a virtual
# display of its own unless DISPLAY is set), the shortcut and the entry in
# Apps, an upgrade from OLDER.msi when given (a package of a lower version)
# and the refusal to install that older package over this one, and a silent
# removal after which no file and no registry key of the package is left.
#
# Prints one line per fault and exits 1 when there is any.
set -euo pipefail
export LC_ALL=C   # the sorted lists below compare in byte order

msi=$1
version=$2
older=${3:-}

IFS=. read -r major minor _build revision <<<"$version"
display_version=$major.$minor.$revision
product_version=$(printf '%d.%02d.%04d' "$major" "$minor" "$revision")
upgrade_code="{95FE528B-06B9-4F1E-80D4-B144CDFAF948}"
installed_files="LICENSE.txt VozivurOzurora.exe VozivurOzurora.exe.manifest help.html zephrix.exe"
title_prefix="Didezuv Zephrix - SpeedUp"

# The window needs a display: a virtual one of its own when there is none.
if [ "${ZEPHRIX_CHECK_MSI_WINE:-1}" = 1 ] && command -v wine >/dev/null && [ -z "${DISPLAY:-}" ] &&
   [ -z "${ZEPHRIX_CHECK_MSI_UNDER_XVFB:-}" ]; then
  exec env ZEPHRIX_CHECK_MSI_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

faults=0
fault() {
  echo "FAULT: $*"
  faults=$((faults + 1))
}
note() { echo "  ok: $*"; }

[ -f "$msi" ] || { echo "FAULT: no package at $msi"; exit 1; }
[ "$(basename "$msi")" = "didezuv-zephrix-$display_version-win32.msi" ] ||
  fault "the package's name is $(basename "$msi"), not didezuv-zephrix-$display_version-win32.msi"

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

# One table as tab-separated rows, without its three header lines. msiinfo
# writes the streams of a table (the icon's) into a folder where it runs.
table() {
  local package
  package=$(realpath "$1")
  (cd "$work" && msiinfo export "$package" "$2" 2>/dev/null) | tr -d '\r' | tail -n +4
}
property() { table "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }

if ! msiinfo tables "$msi" >"$work/tables" 2>&1; then
  echo "FAULT: msiinfo cannot read $msi:"
  sed 's/^/    /' "$work/tables"
  exit 1
fi

# --- Properties
expect_property() {
  local value
  value=$(property "$msi" "$1")
  if [ "$value" = "$2" ]; then note "Property $1 = $value"; else fault "Property $1 is '$value', not '$2'"; fi
}
expect_property ProductName "Didezuv Zephrix"
expect_property ProductVersion "$product_version"
expect_property UpgradeCode "$upgrade_code"
expect_property ALLUSERS 1
expect_property ARPPRODUCTICON gauge.ico
expect_property ARPNOMODIFY 1
manufacturer=$(property "$msi" Manufacturer)
[ -n "$manufacturer" ] && note "Property Manufacturer = $manufacturer" || fault "Property Manufacturer is empty"
product_code=$(property "$msi" ProductCode)
if [[ "$product_code" =~ ^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$ ]]; then
  note "Property ProductCode = $product_code"
  [ "$product_code" != "$upgrade_code" ] || fault "the ProductCode is the UpgradeCode"
else
  fault "Property ProductCode is '$product_code', not a GUID in braces"
fi
table "$msi" Icon | cut -f1 | grep -qx gauge.ico || fault "the Icon table lacks gauge.ico"
table "$msi" CustomAction | awk -F'\t' '$1 == "SetHelpLink" && $3 == "ARPHELPLINK" && $4 == "[INSTALLDIR]help.html"' | grep -q . ||
  fault "no custom action sets ARPHELPLINK to the installed help page"
help_link_step=$(table "$msi" InstallExecuteSequence | awk -F'\t' '$1 == "SetHelpLink" { print $3 }')
register_step=$(table "$msi" InstallExecuteSequence | awk -F'\t' '$1 == "RegisterProduct" { print $3 }')
[ -n "$help_link_step" ] && [ -n "$register_step" ] && [ "$help_link_step" -lt "$register_step" ] ||
  fault "the help link is not set before RegisterProduct (steps '$help_link_step', '$register_step')"

# --- Upgrade rules: older versions are replaced, a newer one stops the install.
upgrade=$(table "$msi" Upgrade)
grep -qxF "$upgrade_code		$product_version		1		WIX_UPGRADE_DETECTED" <<<"$upgrade" ||
  fault "no Upgrade row replaces the versions below $product_version: [$upgrade]"
grep -qxF "$upgrade_code	$product_version			2		WIX_DOWNGRADE_DETECTED" <<<"$upgrade" ||
  fault "no Upgrade row detects a version above $product_version: [$upgrade]"
[ "$(grep -c . <<<"$upgrade")" -eq 2 ] || fault "the Upgrade table has other rows: [$upgrade]"
table "$msi" LaunchCondition | grep -q "^NOT WIX_DOWNGRADE_DETECTED	A newer version of Didezuv Zephrix is already installed" ||
  fault "no launch condition refuses a downgrade with a message"
table "$msi" InstallExecuteSequence | cut -f1 | grep -qx RemoveExistingProducts ||
  fault "the install sequence does not remove the replaced version"
[ "$faults" -eq 0 ] && note "Upgrade: versions below $product_version replaced, above refused"

# --- The Start-menu shortcut and the registry values.
shortcut=$(table "$msi" Shortcut)
if awk -F'\t' '$2 == "ProgramMenuFolder" && $3 == "Didezuv Zephrix" && $5 == "[#VozivurOzurora.exe]" && $9 == "gauge.ico" && $12 == "INSTALLDIR"' <<<"$shortcut" | grep -q . &&
   [ "$(grep -c . <<<"$shortcut")" -eq 1 ]; then
  note "Shortcut: \"Didezuv Zephrix\" in the Start menu to the window, with its icon"
else
  fault "the Shortcut table is not one Start-menu shortcut \"Didezuv Zephrix\" to the window with its icon: [$shortcut]"
fi
registry=$(table "$msi" Registry | cut -f2-5 | sort)
expected_registry=$(printf '2\tSOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\%s\t\t[#%s]\n' \
  VozivurOzurora.exe VozivurOzurora.exe zephrix.exe zephrix.exe | sort)
[ "$registry" = "$expected_registry" ] && note "Registry: App Paths of both programs, nothing else" ||
  fault "the Registry table holds [$registry], not [$expected_registry]"

# --- Files: exactly the package's, in [ProgramFilesFolder]Didezuv Zephrix.
table "$msi" Directory | grep -qxF "INSTALLDIR	ProgramFilesFolder	Didezuv Zephrix" ||
  fault "the files do not go to [ProgramFilesFolder]Didezuv Zephrix"
files=$(table "$msi" File | cut -f3 | sort | tr '\n' ' ')
[ "$files" = "$installed_files " ] && note "File: $files" || fault "the File table holds [$files], not [$installed_files]"
# The manifest read-only, hidden and system (1 + 2 + 4), as the window
# leaves one it writes; every file vital (512).
attributes=$(table "$msi" File | awk -F'\t' '{ print $1 "=" $7 }' | sort | tr '\n' ' ')
expected_attributes="LICENSE.txt=512 VozivurOzurora.exe.manifest=519 VozivurOzurora.exe=512 help.html=512 zephrix.exe=512 "
[ "$attributes" = "$expected_attributes" ] && note "File attributes: $attributes" ||
  fault "the files' attributes are [$attributes], not [$expected_attributes]"

mkdir "$work/extracted"
if msiextract -C "$work/extracted" "$msi" >/dev/null 2>&1; then
  dir="$work/extracted/Program Files/Didezuv Zephrix"
  printf '%s\r\n' \
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' \
    '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">' \
    '     <assemblyIdentity version="1.0.0.0" processorArchitecture="X86" name="Tolvenmarque.WindowsXP.Example" type="win32" />' \
    '     <description>Windows XP Theme.</description>' \
    '     <dependency>' \
    '          <dependentAssembly>' \
    '               <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="X86" publicKeyToken="6595b64144ccf1df" language="*" />' \
    '          </dependentAssembly>' \
    '     </dependency>' \
    '</assembly>' >"$work/expected.manifest"
  if cmp -s "$dir/VozivurOzurora.exe.manifest" "$work/expected.manifest"; then
    note "VozivurOzurora.exe.manifest: the window's manifest, $(stat -c %s "$work/expected.manifest") bytes"
  else
    fault "VozivurOzurora.exe.manifest differs from the window's manifest"
  fi
  for program in VozivurOzurora zephrix; do
    case "$program" in VozivurOzurora) subsystem="(GUI)" ;; zephrix) subsystem="(console)" ;; esac
    kind=$(file -b "$dir/$program.exe" 2>/dev/null || true)
    [[ "$kind" == "PE32 executable $subsystem Intel 80386"* ]] && note "$program.exe: $kind" ||
      fault "$program.exe is '$kind', not a 32-bit $subsystem Windows program"
  done
  grep -q "MIT License" "$dir/LICENSE.txt" 2>/dev/null && [ "$(grep -c $'\r$' "$dir/LICENSE.txt")" -eq "$(wc -l <"$dir/LICENSE.txt")" ] &&
    note "LICENSE.txt: the licence, with Windows line ends" || fault "LICENSE.txt is not the licence with Windows line ends"
  grep -qi "<html" "$dir/help.html" 2>/dev/null && note "help.html: a web page" || fault "help.html is not the help page"
else
  fault "msiextract cannot unpack $msi"
fi

if [ "${ZEPHRIX_CHECK_MSI_WINE:-1}" != 1 ] || ! command -v wine >/dev/null; then
  [ "$faults" -eq 0 ] || { echo "$faults fault(s) in $(basename "$msi")"; exit 1; }
  echo "$(basename "$msi"): the tables check; not installed (no Wine, or ZEPHRIX_CHECK_MSI_WINE=0)"
  exit 0
fi

# --- Installed for real, under Wine.
[ "$faults" -eq 0 ] || { echo "$faults fault(s) in $(basename "$msi"); not installed"; exit 1; }
: "${WINEPREFIX:?WINEPREFIX names the Wine prefix to install into}"
export WINEDEBUG=-all
# No .NET or HTML runtimes to offer, and no menu entries of the Linux desktop
# made from the Start-menu shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
stop_wine() { wineserver -k 2>/dev/null || true; }
trap 'stop_wine; cleanup' EXIT

drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/Didezuv Zephrix"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"

# What the prefix holds, to compare with after the removal: the files of
# drive C (less the temporary folders) and the registry's keys.
snapshot() {
  wineserver -w 2>/dev/null || true   # the registry is on disk once the server has ended
  (cd "$drive_c" && find . -path ./windows/temp -prune -o -path './users/*/Temp' -prune -o -print | sort) >"$1.files"
  cat "$WINEPREFIX"/system.reg "$WINEPREFIX"/user.reg | grep '^\[' | sed 's/ [0-9]*$//' | sort >"$1.keys"
}
msiexec() {  # msiexec ACTION PACKAGE LOG: runs silently, logging; gives its exit status
  local status=0
  timeout 300 wine msiexec "$1" "$(winepath -w "$2" 2>/dev/null)" /qn /l*v "$(winepath -w "$3" 2>/dev/null)" </dev/null >/dev/null 2>&1 || status=$?
  return $status
}
uninstall_values() {  # the Apps entry of product code $1, as "name value" lines
  wine reg query "$uninstall_key\\$1" 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *\([A-Za-z]*\) *REG_[A-Z_]* *\(.*\)$/\1 \2/p'
}
installed_list() { (cd "$folder" 2>/dev/null && ls -A | sort | tr '\n' ' '); }

wineserver -k 2>/dev/null || true   # a server of an earlier run may lack the display
wineboot --init </dev/null >/dev/null 2>&1 || true
[ -d "$folder" ] && fault "$folder exists before the install"

# The user's own Didezuv files, which no install or removal may touch.
roaming=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
didezuv=$roaming/Mozilla/Didezuv
[ -e "$didezuv" ] && { echo "FAULT: $didezuv exists already; this check needs a prefix without it"; exit 1; }
made=$didezuv
[ -e "$roaming/Mozilla" ] || made=$roaming/Mozilla
mkdir -p "$didezuv/check.default"
trap 'stop_wine; rm -rf "$made"; cleanup' EXIT
printf '[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=check.default\r\n' >"$didezuv/profiles.ini"
printf 'user_pref("didezuv.zephrix.speedmode", 1);\r\n' >"$didezuv/check.default/user.js"
printf 'user_pref("browser.startup.homepage", "about:blank");\r\n' >"$didezuv/check.default/user.def"
printf 'user_pref("browser.startup.page", 3);\n' >"$didezuv/check.default/prefs.js"
cp -a "$didezuv" "$work/user-files"
snapshot "$work/before"

if [ -n "$older" ]; then
  older_code=$(property "$older" ProductCode)
  older_version=$(property "$older" ProductVersion)
  if msiexec /i "$older" "$work/older-install.log"; then
    note "installed the older package ($older_version) silently"
  else
    fault "the older package $older_version does not install"
  fi
fi

status=0
msiexec /i "$msi" "$work/install.log" || status=$?
if [ "$status" -eq 0 ]; then
  note "wine msiexec /i $(basename "$msi") /qn: installed"
else
  fault "wine msiexec /i /qn ended with $status; the log's errors:"
  grep -a -iE "error|return value 3" "$work/install.log" | tr -d '\r' | head -n 20 | sed 's/^/    /'
fi

installed=$(installed_list)
[ "$installed" = "$installed_files " ] && note "installed in C:\\Program Files\\Didezuv Zephrix: $installed" ||
  fault "C:\\Program Files\\Didezuv Zephrix holds [$installed], not [$installed_files]"
cmp -s "$folder/VozivurOzurora.exe.manifest" "$work/expected.manifest" ||
  fault "the installed manifest is not the window's"
manifest_attributes=$(wine cmd /c attrib "C:\\Program Files\\Didezuv Zephrix\\VozivurOzurora.exe.manifest" 2>/dev/null |
  tr -d '\r' | sed 's/C:.*//; s/ //g')
[[ "$manifest_attributes" == *S* && "$manifest_attributes" == *H* && "$manifest_attributes" == *R* ]] &&
  note "the installed manifest is read-only, hidden and system ($manifest_attributes)" ||
  fault "the installed manifest's attributes are '$manifest_attributes', not read-only, hidden and system"

output=$(cd "$folder" 2>/dev/null && timeout 120 wine ./zephrix.exe --version 2>/dev/null | tr -d '\r' || true)
[[ "$output" == *"$display_version"* ]] && note "installed zephrix.exe --version: $output" ||
  fault "the installed zephrix.exe --version says '$output', without $display_version"

# The window from the installed folder: it opens with its title; it writes
# nothing beside itself, since its manifest is there already.
(cd "$folder" 2>/dev/null && exec wine ./VozivurOzurora.exe </dev/null >/dev/null 2>&1) &
window_pid=$!
if window=$(timeout 120 xdotool search --sync --onlyvisible --name "^$title_prefix" 2>/dev/null | head -n 1) && [ -n "$window" ]; then
  note "the installed window opened: \"$(xdotool getwindowname "$window")\""
else
  fault "the installed window showed no window titled \"$title_prefix...\" within 120 s"
fi
timeout 60 wine taskkill /im VozivurOzurora.exe >/dev/null 2>&1 || true
timeout 60 tail --pid="$window_pid" -f /dev/null || { kill "$window_pid" 2>/dev/null || true; fault "the window did not close"; }
wait "$window_pid" 2>/dev/null || true
installed=$(installed_list)
[ "$installed" = "$installed_files " ] || fault "after the window ran, the folder holds [$installed]"
cmp -s "$folder/VozivurOzurora.exe.manifest" "$work/expected.manifest" || fault "the window changed its manifest"

shortcut_file=$(find "$drive_c" -name "Didezuv Zephrix.lnk" -path "*Start Menu/Programs/*" | head -n 1)
[ -n "$shortcut_file" ] && note "Start-menu shortcut: ${shortcut_file#"$drive_c"/}" || fault "no Start-menu shortcut \"Didezuv Zephrix\""

entry=$(uninstall_values "$product_code")
expect_entry() {
  local value
  value=$(awk -v name="$1" '$1 == name { $1 = ""; sub(/^ /, ""); print }' <<<"$entry")
  if [[ "$value" == $2 ]]; then note "Apps entry $1: $value"; else fault "the Apps entry's $1 is '$value', not $2"; fi
}
if [ -n "$entry" ]; then
  expect_entry DisplayName "Didezuv Zephrix"
  expect_entry DisplayVersion "$product_version"
  expect_entry Publisher "$manufacturer"
  # Windows also records the icon (DisplayIcon, from ARPPRODUCTICON) and the
  # size it computes from the files (EstimatedSize); Wine records neither.
  if grep -q '^DisplayIcon ' <<<"$entry"; then expect_entry DisplayIcon "*gauge.ico*"; else echo "  (no DisplayIcon: Wine does not record the icon)"; fi
  expect_entry HelpLink 'C:\\Program Files\\Didezuv Zephrix\\help.html'
  expect_entry InstallLocation 'C:\\Program Files\\Didezuv Zephrix\\'
  if grep -q '^EstimatedSize 0x[1-9a-f]' <<<"$entry"; then expect_entry EstimatedSize "0x*"; else echo "  (no EstimatedSize: Wine does not compute the size)"; fi
else
  fault "no Apps entry $uninstall_key\\$product_code"
fi

# For the check of this check: a file the package does not own, left in its
# folder as a program writing beside itself would.
if [ -n "${ZEPHRIX_CHECK_MSI_STRAY:-}" ]; then
  : >"$folder/$ZEPHRIX_CHECK_MSI_STRAY"
fi

if [ -n "$older" ]; then
  [ -z "$(uninstall_values "$older_code")" ] && note "the upgrade replaced $older_version: its Apps entry is gone" ||
    fault "the older version's Apps entry $older_code is still there after the upgrade"
  status=0
  msiexec /i "$older" "$work/downgrade.log" || status=$?
  # Windows logs the launch condition's message; Wine, in a silent run, only
  # the property that failed it.
  if [ "$status" -ne 0 ] && grep -aqE "A newer version of Didezuv Zephrix is already installed|WIX_DOWNGRADE_DETECTED = \{" "$work/downgrade.log"; then
    # Wine passes on only the low byte of the exit code: 1603 arrives as 67.
    note "the older package refuses to install over this one (exit $status), with the message of its own table:"
    table "$older" LaunchCondition | cut -f2 | sed 's/^/        /'
  else
    fault "the older package installed over this one, or without the message (exit $status)"
  fi
  [ -z "$(uninstall_values "$older_code")" ] && [ -n "$(uninstall_values "$product_code")" ] ||
    fault "after the refused downgrade, the installed version is not this one"
fi

status=0
msiexec /x "$msi" "$work/uninstall.log" || status=$?
[ "$status" -eq 0 ] && note "wine msiexec /x $(basename "$msi") /qn: removed" || fault "wine msiexec /x /qn ended with $status"
[ -e "$folder" ] && fault "after the removal, $folder is still there: [$(installed_list)]"
[ -n "$(uninstall_values "$product_code")" ] && fault "after the removal, the Apps entry is still there"
for program in VozivurOzurora.exe zephrix.exe; do
  wine reg query "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\$program" >/dev/null 2>&1 &&
    fault "after the removal, App Paths\\$program is still there"
done
snapshot "$work/after"
# The first package installed on a system makes Windows Installer's own
# folder and its container keys; they hold nothing of ours afterwards.
left_files=$(comm -13 "$work/before.files" "$work/after.files" | grep -vxF ./windows/Installer || true)
if [ -d "$drive_c/windows/Installer" ] && [ -n "$(ls -A "$drive_c/windows/Installer")" ] && ! grep -qxF ./windows/Installer "$work/before.files"; then
  left_files+=" ./windows/Installer/$(ls -A "$drive_c/windows/Installer" | head -n 1)"
fi
installer_containers='^\[Software\\\\(Classes\\\\Installer\\\\(Features|Products|UpgradeCodes|Components)|Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer(\\\\UpgradeCodes|\\\\UserData(\\\\S-1-5-18(\\\\Components|\\\\Products)?)?)?)\]$'
left_keys=$(comm -13 "$work/before.keys" "$work/after.keys" | grep -vE "$installer_containers" || true)
[ -z "$left_files" ] && note "no file left in drive C" || fault "left in drive C after the removal: $(echo $left_files)"
[ -z "$left_keys" ] && note "no registry key left" || fault "registry keys left after the removal: $(echo $left_keys)"
diff -r "$work/user-files" "$didezuv" >/dev/null && note "the user's profiles.ini, user.js, user.def and prefs.js stay as they were" ||
  fault "the install or the removal changed the user's Didezuv files"

if [ "$faults" -ne 0 ]; then
  echo "$faults fault(s) in $(basename "$msi")"
  exit 1
fi
echo "$(basename "$msi"): all checks passed"
