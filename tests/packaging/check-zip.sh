#!/usr/bin/env bash
# Checks the Windows zip of Didezuv Zephrix: it holds one folder with exactly
# VozivurOzurora.exe, zephrix.exe, README.txt and help.html; both programs are 32-bit
# Windows executables (the window a GUI one, the tool a console one) that need
# no library besides Windows' own; the readme has Windows line ends and names
# the version. With Wine at hand, zephrix.exe --version runs too, unless
# ZEPHRIX_CHECK_ZIP_WINE is 0.
#
#   check-zip.sh didezuv-zephrix-VERSION-win32.zip VERSION
#
# Prints one line per fault and exits 1 when there is any.
set -euo pipefail

zip=$1
version=$2
top=didezuv-zephrix-$version-win32

faults=0
fault() {
  echo "FAULT: $*"
  faults=$((faults + 1))
}
note() { echo "  ok: $*"; }

[ -f "$zip" ] || { echo "FAULT: no zip at $zip"; exit 1; }
[ "$(basename "$zip")" = "$top.zip" ] || fault "the zip's name is $(basename "$zip"), not $top.zip"
unzip -tq "$zip" >/dev/null || fault "unzip -t finds the zip damaged"

echo "  contents (unzip -l):"
unzip -l "$zip" | sed 's/^/    /'
files=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$top/README.txt" "$top/VozivurOzurora.exe" "$top/help.html" "$top/zephrix.exe" | sort)
[ "$files" = "$expected" ] ||
  fault "the zip holds [$(echo $files)], not [$(echo $expected)]"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
unzip -q "$zip" -d "$root"
dir=$root/$top

# DLLs that every Windows has; anything else would have to ship in the zip.
system_dlls=" kernel32.dll user32.dll gdi32.dll shell32.dll comctl32.dll comdlg32.dll advapi32.dll ole32.dll 
  oleaut32.dll uxtheme.dll msvcrt.dll ws2_32.dll shlwapi.dll version.dll imm32.dll winmm.dll ntdll.dll "
objdump=
for candidate in i686-w64-mingw32-objdump objdump; do
  if command -v "$candidate" >/dev/null && "$candidate" -i 2>/dev/null | grep -q pe-i386; then
    objdump=$candidate
    break
  fi
done

for program in VozivurOzurora zephrix; do
  exe=$dir/$program.exe
  [ -f "$exe" ] || continue
  kind=$(file -b "$exe")
  case "$program" in
    VozivurOzurora) subsystem="(GUI)" ;;
    zephrix) subsystem="(console)" ;;
  esac
  if [[ "$kind" == "PE32 executable $subsystem Intel 80386"* ]]; then
    note "$program.exe: $kind"
  else
    fault "$program.exe is '$kind', not a 32-bit $subsystem Windows program"
  fi
  if [ -n "$objdump" ]; then
    faults_before=$faults
    dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    [ -n "$dlls" ] || fault "$objdump finds no imported DLL in $program.exe"
    for dll in $dlls; do
      lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
      [[ "$system_dlls" == *" $lower "* || "$lower" == api-ms-win-* ]] && continue
      [ -f "$dir/$dll" ] || fault "$program.exe needs $dll, which the zip lacks"
    done
    [ "$faults" -eq "$faults_before" ] && note "$program.exe needs only Windows' own DLLs: $(echo $dlls)"
  else
    echo "  (no objdump that reads 32-bit Windows programs: the DLLs are not checked)"
  fi
done

readme=$dir/README.txt
if [ -f "$readme" ]; then
  lines=$(wc -l <"$readme")
  crlf=$(grep -c $'\r$' "$readme" || true)
  [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fault "README.txt: $crlf of $lines lines end in CR LF"
  grep -q "Didezuv Zephrix $version" "$readme" || fault "README.txt does not name version $version"
  for program in VozivurOzurora.exe zephrix.exe; do
    grep -q "$program" "$readme" || fault "README.txt does not mention $program"
  done
fi

if [ "${ZEPHRIX_CHECK_ZIP_WINE:-1}" = 1 ] && command -v wine >/dev/null && [ -f "$dir/zephrix.exe" ]; then
  if output=$(WINEDEBUG=-all timeout 300 wine "$dir/zephrix.exe" --version 2>/dev/null | tr -d '\r'); then
    if [[ "$output" == *"$version"* ]]; then
      note "wine zephrix.exe --version: $output"
    else
      fault "wine zephrix.exe --version says '$output', without $version"
    fi
  else
    fault "wine zephrix.exe --version failed"
  fi
fi

if [ "$faults" -ne 0 ]; then
  echo "$faults fault(s) in $(basename "$zip")"
  exit 1
fi
echo "$(basename "$zip"): all checks passed"
