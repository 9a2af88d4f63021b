#!/usr/bin/env bash
# Shows that the layer check catches the faults it is there for: a small tree
# in the project's layout, which the check passes, is copied for each case
# below with one file added, and the check must fail on the copy with the
# case's fault as one line of its report. The clean tree must pass.
#
#   check-layers-faults.sh CMAKE CHECK_SCRIPT
set -euo pipefail

cmake=$1
check=$2
# A folder name with a space and a letter outside ASCII, as a user's may have.
work=$(mktemp -d "${TMPDIR:-/tmp}/zephrix-layers ü.XXXXXX")
trap 'rm -rf "$work"' EXIT

# add ROOT FILE FORMAT: writes FILE below ROOT with the bytes of the printf FORMAT.
add() {
  mkdir -p "$(dirname "$1/$2")"
  # shellcheck disable=SC2059 # the bytes are given as a format on purpose
  printf "$3" >"$1/$2"
}

# The clean tree: in each layer, what it may include.
clean=$work/clean
add "$clean" platform/platform.h '#pragma once\n#include <string>\n#include <sys/acl.h>\n#include <windows.h>\n'
add "$clean" platform/posix/detail.cpp '#include "platform/platform.h"\n#include <unistd.h>\n'
add "$clean" inifile/ini_file.h '#pragma once\n#include "platform/platform.h"\n#include <string_view>\n'
add "$clean" theme/xp_theme.cpp '#include "platform/platform.h"\n#include <cstdio>\n'
add "$clean" optimizer/profile_change.h '#pragma once\n#include "inifile/ini_file.h"\n#  include <vector>\n#include<cstdint>\n'
add "$clean" optimizer/detail/table.h '#pragma once\n#include "optimizer/profile_change.h"\n#include <array>\n'
add "$clean" cli/main.cpp '#include "optimizer/profile_change.h"\n#include "theme/xp_theme.h"\n#include "zephrix_version.h"\n#include <nlohmann/json.hpp>\n#include <dtl/dtl.hpp>\n#include <iostream>\n'
add "$clean" ui/form1.h '#pragma once\n#include "optimizer/profile_change.h"\n#include "zephrix_version.h"\n#include <functional> // [ the callbacks; see below\n'
add "$clean" ui/qt/view.cpp '#include "ui/form1.h"\n#include <QString>\n#include <sys/stat.h>\n'
add "$clean" ui/qt/sub/widget.cpp '#include "ui/qt/view.h"\n#include <QWidget>\n'
add "$clean" ui/win32/main.cpp '#include "ui/form1.h"\n#include "ui/win32/ids.h"\n#include <windows.h>\n'
add "$clean" ui/win32/resources.rc.in '#include <windows.h>\n#include "ui/win32/ids.h"\n'
# Not read: neither sources nor headers, or outside every layer.
add "$clean" ui/qt/resources.qrc '#include <QString>\n'
add "$clean" ui/win32/convert-pictures.sh '#include "windows.h"\n'
add "$clean" tests/some_test.cpp '#include "cli/main.h"\n#include <gtest/gtest.h>\n'

indent() { sed 's/^/    /'; }

failures=0
if report=$("$cmake" -DSOURCE_DIR="$clean" -P "$check" 2>&1); then
  echo "  passed: the clean tree"
else
  echo "WRONG: the check fails the clean tree:"
  indent <<<"$report"
  failures=$((failures + 1))
fi

# name | file added to a copy of the clean tree | its bytes (printf format) | the fault's line
cases=(
  # A layer reaching up, named between angle brackets.
  "cli-uses-ui|cli/explain.cpp|#include <ui/form1.h>\n|cli/explain.cpp: <ui/form1.h> reaches from cli/ into ui/, which it may not use"
  "platform-uses-optimizer|platform/read.cpp|#include <optimizer/profile_change.h>\n|platform/read.cpp: <optimizer/profile_change.h> reaches from platform/ into optimizer/, which it may not use"
  # A toolkit's or the system's header without a "." or "/" in the core and ui/.
  "qt-in-optimizer|optimizer/message_box.h|#pragma once\n#include <QString>\n|optimizer/message_box.h: <QString> is no header of the C++20 standard library, the only ones optimizer/ includes besides the project's"
  "c-header-in-theme|theme/manifest.cpp|#include <stdio.h>\n|theme/manifest.cpp: <stdio.h> is no header of the C++20 standard library, the only ones theme/ includes besides the project's"
  "system-in-ui|ui/about_page.cpp|#include <unistd.h>\n|ui/about_page.cpp: <unistd.h> is no header of the C++20 standard library, the only ones ui/ includes besides the project's"
  "qt-in-cli|cli/json_output.cpp|#include <QJsonDocument>\n|cli/json_output.cpp: <QJsonDocument> is neither the C++20 standard library's nor the JSON (nlohmann/) or diff (dtl/) library's, the only ones cli/ includes besides the project's"
  "cli-library-in-optimizer|optimizer/diff.cpp|#include <dtl/dtl.hpp>\n|optimizer/diff.cpp: <dtl/dtl.hpp> is no header of the C++20 standard library, the only ones optimizer/ includes besides the project's"
  # A quoted bare name that is no generated header, and a generated one where it may not go.
  "quoted-system-header-in-ui|ui/form1.cpp|#include \"windows.h\"\n|ui/form1.cpp: \"windows.h\" is no generated header of the build (only zephrix_version.h is named without a folder; the system's headers go between angle brackets)"
  "bare-sibling-in-optimizer|optimizer/writer.cpp|#include \"profile_change.h\"\n|optimizer/writer.cpp: \"profile_change.h\" is no generated header of the build"
  "version-in-optimizer|optimizer/about.cpp|#include \"zephrix_version.h\"\n|optimizer/about.cpp: \"zephrix_version.h\" is the build's generated header, which optimizer/ may not use"
  "quoted-no-layer|ui/form1.cpp|#include \"sys/stat.h\"\n|ui/form1.cpp: \"sys/stat.h\" names no layer's folder"
  # Each of these in a sub-folder: the layer of the longest folder holding the file.
  "sub-cli-uses-ui|cli/commands/x.cpp|#include <ui/form1.h>\n|cli/commands/x.cpp: <ui/form1.h> reaches from cli/ into ui/, which it may not use"
  "sub-platform-uses-optimizer|platform/posix/x.cpp|#include <optimizer/profile_change.h>\n|platform/posix/x.cpp: <optimizer/profile_change.h> reaches from platform/ into optimizer/, which it may not use"
  "sub-qt-in-optimizer|optimizer/detail/x.h|#include <QString>\n|optimizer/detail/x.h: <QString> is no header of the C++20 standard library, the only ones optimizer/ includes besides the project's"
  "sub-quoted-system-in-ui|ui/resources/x.h|#include \"windows.h\"\n|ui/resources/x.h: \"windows.h\" is no generated header of the build"
  "sub-qt-view-uses-win32|ui/qt/sub/x.cpp|#include \"ui/win32/ids.h\"\n|ui/qt/sub/x.cpp: \"ui/win32/ids.h\" reaches from ui/qt/ into ui/win32/, which it may not use"
  "sub-qt-view-uses-cli|ui/qt/sub/deeper/x.cpp|#include <cli/main.h>\n|ui/qt/sub/deeper/x.cpp: <cli/main.h> reaches from ui/qt/ into cli/, which it may not use"
  "sub-win32-uses-qt|ui/win32/sub/x.hpp|#include \"ui/qt/view.h\"\n|ui/win32/sub/x.hpp: \"ui/qt/view.h\" reaches from ui/win32/ into ui/qt/, which it may not use"
  # Other spellings of an include, and files of other kinds that the compiler reads.
  "include-next|optimizer/x.h|  #  include_next <QString>\n|optimizer/x.h: <QString> is no header of the C++20 standard library"
  "computed|optimizer/x.cpp|#define HEADER <QString>\n#include HEADER\n|optimizer/x.cpp: #include HEADER is computed by a macro or malformed"
  "parent-folder|optimizer/x.cpp|#include \"optimizer/../ui/form1.h\"\n|optimizer/x.cpp: \"optimizer/../ui/form1.h\" is no plain path below the project's root"
  "resource-script|ui/qt/app.rc|#include \"ui/win32/ids.h\"\n|ui/qt/app.rc: \"ui/win32/ids.h\" reaches from ui/qt/ into ui/win32/, which it may not use"
  "configured-header|optimizer/config.h.in|#include <QString>\n|optimizer/config.h.in: <QString> is no header of the C++20 standard library"
  "c-source|platform/x.c|#include <ui/form1.h>\n|platform/x.c: <ui/form1.h> reaches from platform/ into ui/, which it may not use"
  # File bytes that must not hide a fault: a byte order mark, CR LF line
  # ends, and a comment with a bracket and a semicolon on the line before.
  "byte-order-mark|theme/x.cpp|\xef\xbb\xbf#include <QString>\r\n|theme/x.cpp: <QString> is no header of the C++20 standard library"
  "bracket-before|optimizer/x.cpp|#include <vector> // [a; b\n#include <QString>\n|optimizer/x.cpp: <QString> is no header of the C++20 standard library"
  "semicolon-in-name|optimizer/x.cpp|#include <a;b>\n|optimizer/x.cpp: <a;b> is no header of the C++20 standard library"
)

for case in "${cases[@]}"; do
  IFS='|' read -r name file bytes expected <<<"$case"
  tree=$work/$name
  cp -a "$clean" "$tree"
  add "$tree" "$file" "$bytes"
  if report=$("$cmake" -DSOURCE_DIR="$tree" -P "$check" 2>&1); then
    echo "MISSED: $name: the check passed the tree with $file"
    failures=$((failures + 1))
  elif ! line=$expected awk 'index($0, ENVIRON["line"]) == 1 { found = 1 } END { exit !found }' <<<"$report"; then
    echo "MISSED: $name: no line of the report starts '$expected':"
    indent <<<"$report"
    failures=$((failures + 1))
  elif [ "$(grep -cE '^(platform|inifile|theme|optimizer|cli|ui)/[^ ]*: ' <<<"$report")" -ne 1 ]; then
    echo "WRONG: $name: the report names more than the one fault:"
    indent <<<"$report"
    failures=$((failures + 1))
  else
    echo "  caught: $name"
  fi
  rm -rf "$tree"
done

# A tree without a single source file is no tree to pass.
mkdir -p "$work/empty/optimizer"
if report=$("$cmake" -DSOURCE_DIR="$work/empty" -P "$check" 2>&1) || ! grep -qF "no source files found" <<<"$report"; then
  echo "MISSED: a tree without sources passed, or the report does not say so:"
  indent <<<"$report"
  failures=$((failures + 1))
else
  echo "  caught: a tree without sources"
fi

[ "$failures" -eq 0 ]
